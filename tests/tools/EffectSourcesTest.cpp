// pfxbuild and mapbuild: particle-effect and tiled-map sources built through the engine, errors
// reported as file:line, outputs that the engine reads back.
#include "ToolsTestSupport.h"

#include "drawables/ParticleFXResource.h"
#include "drawables/TiledMapResource.h"
#include "files/MemoryReader.h"
#include "reflection/XMLSerialization.h"
#include "tools/common/ToolFiles.h"
#include "tools/mapbuild/MapSource.h"
#include "tools/pfxbuild/ParticleSource.h"

namespace
{
using EffectSourcesTest = ToolsFixture;

// Joins the diagnostic lines, one per line, for failure messages and for substring searches.
std::string Errors(const CDiagnostics& diagnostics)
{
    std::string text;
    for (const std::string& line : diagnostics.GetLines())
        text += line + "\n";
    return text;
}

TEST_F(EffectSourcesTest, ParticleSourcesBecomeEffectsTheEngineReads)
{
    CParticleSource source("fire.particles");
    // An emitter line gives the emitter's name and its key=value pairs, and indented lines add
    // more pairs to the same emitter. Indexed keys such as Size.0 and Size.1 fill list entries in
    // order. The values are read as the checks below show: Size.0=0.3,0,0.4,0,0 gives Max.x 0.4,
    // and Color.1=240,90,60,255,120,80,100 gives Min (240, 90, 60) and Time 100.
    ASSERT_TRUE(source.Parse("# two emitters\n"
                             "emitter Flames Texture=fx_flame BlendMode=BM_Alpha SpawnRate=16 MaxParticles=16\n"
                             "    LifeTime=0.6,0.9 Size.0=0.3,0,0.4,0,0 Size.1=0.1,0,0.1,0,0\n"
                             "    Color.0=255,255,255,255,255,255,0 Color.1=240,90,60,255,120,80,100\n"
                             "emitter Sparks Texture=fx_glow SpawnRate=12 LinearVelocity.0=0,2,0,0,3,0,0\n"))
        << Errors(source.GetDiagnostics());
    // The result is read back through the engine's own XML reflection with the engine's class, so
    // the file is checked against what the engine accepts.
    ASSERT_TRUE(source.Write(Path("out/fire.pfx"))) << Errors(source.GetDiagnostics());
    std::string text;
    ASSERT_TRUE(ToolFiles::ReadText(Path("out/fire.pfx"), text));
    // ObjectFromXML hands back an object that the test releases when it is done with it.
    CObject* object = ObjectFromXML(text, CParticleFXResource::GetStaticClass(), "fire.pfx");
    auto* effect = Cast<CParticleFXResource>(object);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->m_Emitters.size(), 2u);
    const ParticleEmitter& flames = effect->m_Emitters[0];
    EXPECT_EQ(flames.m_Name, "Flames");
    EXPECT_EQ(flames.m_BlendMode, BM_Alpha);
    EXPECT_EQ(flames.m_MaxParticles, 16);
    EXPECT_FLOAT_EQ(flames.m_LifeTime.Max, 0.9f);
    ASSERT_EQ(flames.m_Size.size(), 2u);
    EXPECT_FLOAT_EQ(flames.m_Size[0].Max.x, 0.4f);
    ASSERT_EQ(flames.m_Color.size(), 2u);
    EXPECT_EQ(flames.m_Color[1].Min, ColorRGB(240, 90, 60));
    EXPECT_EQ(flames.m_Color[1].Time, 100);
    // Sparks sets no BlendMode, so the engine default shows through.
    EXPECT_EQ(effect->m_Emitters[1].m_BlendMode, BM_AddWithAlpha) << "the default blend mode";
    object->Release();
}

TEST_F(EffectSourcesTest, WrongParametersAndValuesFailTheBuild)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"emitter A Sise.0=1,0,1,0,0", "1: unknown property \"Sise\""},
        {"emitter A BlendMode=BM_Glow", "1:"},
        {"emitter A LifeTime=1", "1: \"1\" is no FloatRange"},
        {"emitter A\n    SpawnRate=fast", "2:"},
        {"emitter A SpawnRate=0", "fails the engine's check"},
        {"emitter A MaxParticles=5000", "fails the engine's check"},
        {"emitter A Size.0=-1,0,-1,0,0", "fails the engine's check"},
        {"emitter A\nemitter A", "2: a second emitter named \"A\""},
        {"    SpawnRate=5", "1: an indented line before the first emitter"},
        {"particles A", "1: expected \"emitter <Name> key=value ...\""},
        {"emitter A SpawnRate", "1: expected key=value"},
        {"# nothing", "no emitter"},
    };
    for (const Case& c : cases)
    {
        CParticleSource source("bad.particles");
        EXPECT_FALSE(source.Parse(c.text)) << c.text;
        EXPECT_NE(Errors(source.GetDiagnostics()).find(c.error), std::string::npos)
            << c.text << "\n" << Errors(source.GetDiagnostics());
    }
}

TEST_F(EffectSourcesTest, MapSourcesBecomeMapsTheEngineReads)
{
    CMapSource source("ground.map");
    // The first line names the tileset. Each later line is one row of cells separated by spaces.
    // ".." is an empty cell. Of the two digits, the first is the column and the second the row. A
    // trailing n adds FlagNoPhysics. The longest row sets the width (3) and the number of rows
    // sets the height (2).
    ASSERT_TRUE(source.Parse("tileset tiles_forest\n"
                             "..  20  30n\n"
                             "00  01\n"))
        << Errors(source.GetDiagnostics());
    ASSERT_TRUE(source.Write(Path("out/ground.gmap"))) << Errors(source.GetDiagnostics());
    std::string bytes;
    ASSERT_TRUE(ToolFiles::ReadText(Path("out/ground.gmap"), bytes));
    CTiledMapResource* map = CObject::CreateObject<CTiledMapResource>();
    // The engine's own serializer reads the written bytes directly, the same path the game uses.
    CMemoryReader reader(bytes.data(), unsigned(bytes.size()), false);
    ASSERT_TRUE(map->OnSerialize(reader));
    EXPECT_EQ(map->m_Width, 3);
    EXPECT_EQ(map->m_Height, 2);
    EXPECT_EQ(map->m_Textures, (std::vector<std::string>{"tiles_forest"}));
    EXPECT_TRUE(map->GetBlock(0, 0)->IsEmpty());
    EXPECT_EQ(map->GetBlock(1, 0)->m_Column, 2);
    EXPECT_EQ(map->GetBlock(2, 0)->m_Flags, MapBlock::FlagNoPhysics);
    EXPECT_EQ(map->GetBlock(1, 1)->m_Row, 1);
    // The second row, "00  01", holds only two cells, so the cell at x = 2 is filled as empty.
    EXPECT_TRUE(map->GetBlock(2, 1)->IsEmpty()) << "a short row ends in empty cells";
    map->Release();

    // Refused in order: a cell with a letter, a cell of three digits, a row before any tileset
    // line, and a second tileset line.
    for (const char* bad : {"tileset t\n.. x1", "tileset t\n.. 123", ".. 00", "tileset a\ntileset b\n00"})
    {
        CMapSource broken("bad.map");
        EXPECT_FALSE(broken.Parse(bad)) << bad;
        EXPECT_FALSE(broken.GetDiagnostics().GetLines().empty()) << bad;
    }
}
} // namespace
