/*
 * Tests CParticleFXNode against effects written as XML ".pfx" files under "particles/". The cases
 * cover spawn timing and catch-up, caps, particle life and record reuse, stopping and dying, alpha
 * keys, quad placement, the render object the node fills, texture release between plays, and
 * refusal of bad emitters and damaged files. WriteEffect serializes an in-memory
 * CParticleFXResource holding the given emitters; Play creates a node named "FX_<effect>" at a
 * position and adds it to the world; Run ticks in fixed steps. Steady gives every particle a
 * single-valued life, so live counts are exact.
 */
#include "DrawablesTestSupport.h"

#include "drawables/ParticleFXNode.h"
#include "drawables/ParticleFXResource.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "reflection/XMLSerialization.h"
#include "scene/World.h"

#include <rapidxml/rapidxml.hpp>

#include <cmath>

namespace
{
// Joins the captured log lines with newlines for failure messages.
std::string Joined(const CRecordingLog& log)
{
    std::string text;
    for (const std::string& line : log.Lines())
        text += line + "\n";
    return text;
}

// An emitter that spawns `rate` particles a second, each living exactly `life` seconds, standing still.
ParticleEmitter Steady(float rate, float life, unsigned short maxParticles = 64)
{
    ParticleEmitter e;
    e.m_Name = "steady";
    e.m_SpawnRate = rate;
    e.m_LifeTime = {life, life};
    e.m_MaxParticles = maxParticles;
    e.m_Texture = "spark";
    return e;
}

class ParticleFXTest : public DrawablesFixture
{
protected:
    void SetUp() override
    {
        DrawablesFixture::SetUp();
        WritePng("spark", 8, 8);
    }

    // Writes data/particles/<name>.pfx as the XML form of an effect holding `emitters`.
    void WriteEffect(const std::string& name, const std::vector<ParticleEmitter>& emitters)
    {
        CParticleFXResource* fx = CObject::CreateObject<CParticleFXResource>();
        fx->m_Emitters = emitters;
        rapidxml::xml_document<char> document;
        ObjectToXML(fx, document);
        WriteData("particles/" + name + ".pfx", XMLToString(document));
        // The resource is released once written; only the file remains for the node to load.
        fx->Release();
    }

    CParticleFXNode* Play(const std::string& effect, const Vector3& position = Vector3())
    {
        CParticleFXNode* node = MakeNodeAt<CParticleFXNode>("FX_" + effect, position);
        node->m_ParticleFX = effect;
        Add(node);
        return node;
    }

    // Searches from the world root by name, so a destroyed and cleared node reads as gone.
    bool InWorld(const std::string& name) const
    {
        return GWorld->GetRootNode()->FindChildByCName(CName(name), true) != nullptr;
    }

    // Ticks `seconds` in steps of `step`.
    void Run(float seconds, float step)
    {
        // Stopping half a step short absorbs float drift: 1.0 s in steps of 0.1 gives exactly ten
        // ticks even if the sum of steps lands just under 1.0.
        for (float t = 0.0f; t < seconds - step * 0.5f; t += step)
            Tick(step);
    }
};

TEST_F(ParticleFXTest, FirstParticleComesOneIntervalInAndLateFramesCatchUp)
{
    WriteEffect("two", {Steady(2.0f, 100.0f)});
    CParticleFXNode* fx = Play("two");
    ASSERT_EQ(fx->GetNumEmitterStates(), 1u);
    Tick(0.49f);
    EXPECT_EQ(fx->GetNumLiveParticles(), 0u);
    Tick(0.01f); // clock 0.5: the first particle; the next is due at 1.0
    EXPECT_EQ(fx->GetNumLiveParticles(), 1u);
    Tick(1.2f); // clock 1.7: floor(0.7 / 0.5) + 1 = 2 at once; the next is due at 2.0
    EXPECT_EQ(fx->GetNumLiveParticles(), 3u);
    Tick(0.29f);
    EXPECT_EQ(fx->GetNumLiveParticles(), 3u);
    Tick(0.02f);
    EXPECT_EQ(fx->GetNumLiveParticles(), 4u);
}

TEST_F(ParticleFXTest, EmissionCountDoesNotDependOnTheFrameLength)
{
    // 4 a second for 3 s is 12, whether the frames are short or long; a cap of 5 holds whatever comes.
    WriteEffect("four", {Steady(4.0f, 100.0f)});
    WriteEffect("capped", {Steady(4.0f, 100.0f, 5)});
    for (float step : {0.125f, 0.25f, 0.5f, 1.0f, 3.0f})
    {
        CParticleFXNode* fx = Play("four");
        CParticleFXNode* capped = Play("capped");
        Run(3.0f, step);
        // A single 3 s step must reach 12 too, all through catch-up in one frame.
        EXPECT_EQ(fx->GetNumLiveParticles(), 12u) << "step " << step;
        EXPECT_EQ(capped->GetNumLiveParticles(), 5u) << "step " << step;
        fx->Destroy();
        capped->Destroy();
        Tick(0.0f);
    }
}

TEST_F(ParticleFXTest, ParticlesDieAfterTheirLifeAndTheirRecordsAreReused)
{
    // 4 a second living 0.6 s: after the start, two or three are alive at any time.
    WriteEffect("short", {Steady(4.0f, 0.6f)});
    CParticleFXNode* fx = Play("short");
    Run(2.0f, 0.125f);
    // The pool size is taken once spawning and dying have reached a steady state, so later births
    // must reuse dead records.
    const size_t pool = CParticleFXNode::GetPoolSize();
    for (int i = 0; i < 40; ++i)
    {
        Tick(0.125f);
        // At 4 a second with a 0.6 s life, sampled every 0.125 s, there are only ever two or three
        // alive.
        EXPECT_GE(fx->GetNumLiveParticles(), 2u);
        EXPECT_LE(fx->GetNumLiveParticles(), 3u);
    }
    EXPECT_EQ(CParticleFXNode::GetPoolSize(), pool) << "dead particles' records come back from the free list";
}

TEST_F(ParticleFXTest, EmitForTimeStopsSpawningAndOnlyTheDestroyingKindLeavesTheTree)
{
    WriteEffect("puff", {Steady(10.0f, 0.5f)});
    for (bool destroy : {true, false})
    {
        CParticleFXNode* fx = Play("puff");
        const std::string name = fx->GetName().c_str();
        // Emits for 1 s and then stops; with destroy set, the node leaves the tree once its
        // particles are gone.
        fx->EmitForTime(1.0f, destroy);
        Run(1.0f, 0.1f);
        EXPECT_GT(fx->GetNumLiveParticles(), 0u);
        Tick(0.1f);
        EXPECT_TRUE(fx->IsStopping());
        const unsigned before = fx->GetNumLiveParticles();
        Tick(0.1f);
        EXPECT_LE(fx->GetNumLiveParticles(), before) << "no new particles once stopping";
        // After 0.6 s more, every particle with a 0.5 s life is dead.
        Run(0.6f, 0.1f);
        EXPECT_EQ(InWorld(name), !destroy) << (destroy ? "destroy when done" : "stay when done");
        if (!destroy)
        {
            EXPECT_EQ(fx->GetNumLiveParticles(), 0u);
            // The node that stays is destroyed by hand so the next case starts from an empty tree.
            fx->Destroy();
            Tick(0.0f);
        }
    }
}

TEST_F(ParticleFXTest, DieLetsTheLiveParticlesFinishThenDestroysTheNode)
{
    WriteEffect("die", {Steady(10.0f, 0.45f), Steady(5.0f, 0.45f)});
    CParticleFXNode* fx = Play("die");
    Run(1.0f, 0.1f);
    const unsigned live = fx->GetNumLiveParticles();
    ASSERT_GT(live, 0u);
    fx->Die();
    Tick(0.1f);
    // After Die, particles keep dying but none are born, while the node stays in the tree.
    EXPECT_LT(fx->GetNumLiveParticles(), live);
    EXPECT_TRUE(InWorld("FX_die"));
    Run(0.5f, 0.1f);
    // After 0.5 s, beyond the 0.45 s life, the last particles are dead and the node has gone.
    EXPECT_FALSE(InWorld("FX_die"));
}

TEST_F(ParticleFXTest, AlphaKeysHoldOrFadeOverTheLife)
{
    ParticleEmitter held = Steady(1.0f, 4.0f, 1);
    held.m_Alpha = {FloatControlVal{128, 128, 0, 0}};
    ParticleEmitter fading = Steady(1.0f, 4.0f, 1);
    fading.m_Alpha = {FloatControlVal{255, 255, 0, 0}, FloatControlVal{0, 0, 100, 0}};
    WriteEffect("alpha", {held, fading});
    CParticleFXNode* fx = Play("alpha");
    struct Step
    {
        float dt;
        int heldAlpha, fadingAlpha;
    };
    // Both are born in the frame that takes the clock to 1 s and age by that whole frame: ages 1, 2 and
    // 3 of a 4 s life.
    for (const Step& s : {Step{1.0f, 128, 191}, Step{1.0f, 128, 128}, Step{1.0f, 128, 64}})
    {
        Tick(s.dt);
        ASSERT_EQ(fx->GetNumLiveParticles(0), 1u);
        ASSERT_EQ(fx->GetNumLiveParticles(1), 1u);
        for (int corner = 0; corner < 4; ++corner)
        {
            // All four corners of a particle carry the same alpha.
            EXPECT_EQ(fx->GetVertices(0)[corner].rgba[3], s.heldAlpha);
            EXPECT_NEAR(fx->GetVertices(1)[corner].rgba[3], s.fadingAlpha, 1);
        }
    }
}

TEST_F(ParticleFXTest, QuadsAreBornAtTheNodeAndStayWhenItMoves)
{
    ParticleEmitter e = Steady(1.0f, 100.0f);
    e.m_Size = {Vector2ControlVal{Vector2(0.5f, 0.25f), Vector2(0.5f, 0.25f), 0, 0}};
    e.m_Color = {ColorControlVal{ColorRGB(255, 0, 0), ColorRGB(255, 0, 0), 0, 0}};
    WriteEffect("quad", {e});
    CParticleFXNode* fx = Play("quad", Vector3(2, 3, 0));
    Tick(1.0f);
    ASSERT_EQ(fx->GetNumLiveParticles(), 1u);
    // Without a camera the quads face +z: corners at position -/+ right * w, +/- up * h.
    const BatchVertex* v = fx->GetVertices(0);
    // Size (0.5, 0.25) is half-extents: corner 0 is (2 - 0.5, 3 + 0.25) = (1.5, 3.25) and corner 3
    // is (2.5, 2.75).
    EXPECT_FLOAT_EQ(v[0].x, 1.5f);
    EXPECT_FLOAT_EQ(v[0].y, 3.25f);
    EXPECT_FLOAT_EQ(v[3].x, 2.5f);
    EXPECT_FLOAT_EQ(v[3].y, 2.75f);
    EXPECT_EQ(v[0].rgba[0], 255);
    EXPECT_EQ(v[0].rgba[1], 0);
    fx->GetTransform()->SetPosition(Vector3(10, 0, 0));
    Tick(0.0f); // the world matrix follows at the end of a frame
    Tick(1.0f);
    ASSERT_EQ(fx->GetNumLiveParticles(), 2u);
    EXPECT_FLOAT_EQ(v[0].x, 1.5f) << "the first particle stays where it was born";
    // Four vertices per particle, so v[4] is the second particle's first corner, at 10 - 0.5.
    EXPECT_FLOAT_EQ(v[4].x, 9.5f) << "the second is born at the moved node";
}

TEST_F(ParticleFXTest, EmitterDrawsWithOneIndexedObjectOverTheSharedTable)
{
    WriteEffect("one", {Steady(10.0f, 100.0f)});
    CParticleFXNode* fx = Play("one");
    Run(1.0f, 0.1f);
    ASSERT_EQ(fx->GetRenderObjects().size(), 1u);
    const RenderObject* object = fx->GetRenderObjects()[0];
    EXPECT_EQ(object->m_Primitive, RenderObject::RP_Triangles);
    EXPECT_EQ(object->m_VertexFormat, 10);
    // Two triangles per live particle.
    EXPECT_EQ(object->m_Count, fx->GetNumLiveParticles() * 2);
    EXPECT_EQ(object->m_Indices, CParticleFXNode::GetIndices());
    EXPECT_TRUE(object->m_Flags & RenderObject::RF_WorldSpace);
    EXPECT_EQ(object->m_BlendMode, BM_AddWithAlpha);
    const uint16_t* quad1 = CParticleFXNode::GetIndices() + 6;
    // Quad k uses 4k + {0, 2, 1, 1, 2, 3}; for k = 1 that gives 4, 6, 5, 5, 6, 7.
    EXPECT_EQ(std::vector<uint16_t>(quad1, quad1 + 6), (std::vector<uint16_t>{4, 6, 5, 5, 6, 7}));
}

// Effects stay loaded across scenes while their textures are released with the last node using them:
// a later node must draw, and count, the texture the manager holds now.
TEST_F(ParticleFXTest, EffectPlayedAgainAfterItsTextureWasReleasedDrawsTheLiveTexture)
{
    WriteEffect("again", {Steady(10.0f, 100.0f)});
    CParticleFXNode* first = Play("again");
    Run(0.5f, 0.1f);
    first->Destroy();
    Tick(0.0f);
    // With the first node destroyed and cleared, the texture it held can be released here while
    // the effect stays loaded.
    GResourceManager->ReleaseRefCounted();

    CParticleFXNode* second = Play("again");
    Run(0.5f, 0.1f);
    ASSERT_EQ(second->GetRenderObjects().size(), 1u);
    CTexture* live = GResourceManager->GetResource<CTexture>("spark", 0x24);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(second->GetRenderObjects()[0]->m_Texture, live);
    // A count of 1 means only the second node holds the texture.
    EXPECT_EQ(live->GetRefCount(), 1u) << "the node counts the texture it draws";
}

TEST_F(ParticleFXTest, BadEmittersAreLoggedAndDrawNothing)
{
    struct Case
    {
        const char* name;
        ParticleEmitter emitter;
        const char* log;
    };
    ParticleEmitter negativeSize = Steady(10.0f, 1.0f);
    negativeSize.m_Size = {Vector2ControlVal{Vector2(-1.0f, 0.0f), Vector2(-1.0f, 0.0f), 0, 0}};
    ParticleEmitter infinite = Steady(10.0f, 1.0f);
    // Only the upper gravity bound is infinite, which is enough to have the emitter refused.
    infinite.m_Gravity.Max.y = INFINITY;
    const Case cases[] = {
        {"zero_rate", Steady(0.0f, 1.0f), "spawn rate 0"},
        {"negative_rate", Steady(-5.0f, 1.0f), "spawn rate -5"},
        {"no_life", Steady(10.0f, 0.0f), "life time 0"},
        {"negative_life", Steady(10.0f, -1.0f), "life time -1"},
        {"negative_size", negativeSize, "negative or broken size"},
        {"infinite", infinite, "not finite"},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        WriteEffect(c.name, {c.emitter});
        CParticleFXNode* fx = Play(c.name);
        Run(1.0f, 0.1f);
        EXPECT_EQ(fx->GetNumLiveParticles(), 0u) << c.name;
        EXPECT_TRUE(fx->GetRenderObjects().empty()) << c.name;
        EXPECT_TRUE(m_Log.Contains(c.log)) << c.name << "\n" << Joined(m_Log);
        // Refused emitters leave an effect that draws nothing, but the node itself is not removed.
        EXPECT_TRUE(InWorld(std::string("FX_") + c.name)) << "an effect that draws nothing stays: " << c.name;
    }
}

TEST_F(ParticleFXTest, ParticleCountsAreCapped)
{
    // 0 stands for 256; more than 1,024 is capped with a log line; a huge rate fills the cap and no more.
    struct Case
    {
        unsigned short maxParticles;
        unsigned expected;
        bool logged;
    };
    for (const Case& c : {Case{0, 256, false}, Case{5000, 1024, true}, Case{1024, 1024, false}})
    {
        m_Log.Clear();
        WriteEffect("flood", {Steady(1.0e9f, 100.0f, c.maxParticles)});
        // Released before playing so that this case's rewritten file is used, not the effect
        // loaded for the previous case.
        m_Resources->ReleaseResources("flood", true);
        CParticleFXNode* fx = Play("flood");
        // Two 10 s ticks at 1e9 a second ask for far more particles than any cap.
        Tick(10.0f);
        Tick(10.0f);
        EXPECT_EQ(fx->GetNumLiveParticles(), c.expected) << c.maxParticles;
        EXPECT_EQ(m_Log.Contains("capped at 1024"), c.logged) << Joined(m_Log);
        // Every case lowers the huge rate and logs it, whatever the cap.
        EXPECT_TRUE(m_Log.Contains("spawn rate")) << "the rate is lowered with a log line";
        fx->Destroy();
        Tick(0.0f);
    }
}

TEST_F(ParticleFXTest, DamagedFilesGiveAnEffectThatDrawsNothing)
{
    // The valid file's text is written and read back so that half of it can serve as a cut-short
    // file.
    const std::string valid = [&] {
        WriteEffect("valid", {Steady(10.0f, 1.0f)});
        return m_Folder.Read(DataPath("particles/valid.pfx"));
    }();
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not_xml", "\x89PNG\r\n\x1a\n binary junk"},
        {"cut_short", valid.substr(0, valid.size() / 2)},
        {"other_class", "<?xml version=\"1.0\"?><serialization version=\"3\"><object class=\"CNode\"/></serialization>"},
        {"unknown_class", "<?xml version=\"1.0\"?><serialization version=\"3\"><object class=\"CNoSuch\"/></serialization>"},
    };
    for (const Case& c : cases)
    {
        m_Log.Clear();
        WriteData(std::string("particles/") + c.name + ".pfx", c.text);
        CParticleFXNode* fx = Play(c.name);
        Run(1.0f, 0.1f);
        EXPECT_EQ(fx->GetNumLiveParticles(), 0u) << c.name;
        EXPECT_TRUE(fx->GetRenderObjects().empty()) << c.name;
        // Any log line is accepted; only the silent acceptance of a damaged file fails.
        EXPECT_FALSE(m_Log.Lines().empty()) << "a damaged file is logged: " << c.name;
    }
}
} // namespace
