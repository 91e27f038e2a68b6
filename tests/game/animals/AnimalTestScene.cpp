/*
 * Builds the animal level on top of the web test level. SetUp writes generated motion rigs into a
 * temporary data folder, points the file and resource managers at it, installs the action manager
 * with its drawable targets and the recording audio, and registers a probe node as the template
 * for each effect name. Each effect instance then adds a record to CEffectProbe::s_Seen when it is
 * initialized, and the helpers filter those records, the action runners and the played sounds by
 * prefix. TearDown removes the installed action targets and audio before the base class resets the
 * game, and resets the managers after that.
 */
#include "tests/game/animals/AnimalTestScene.h"

#include "drawables/MotionResource.h"
#include "drawables/MotionSpriteNode.h"
#include "files/MemoryWriter.h"
#include "game/animals/GOEater.h"
#include "gui/TextNode.h"
#include "logic/ActionNode.h"
#include "logic/DrawableActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/World.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"

#include <algorithm>
#include <cctype>

VESK_IMPLEMENT_CLASS(CEffectProbe, 0)
VESK_IMPLEMENT_CLASS(CMessageProbe, 0)

std::vector<SEffectSeen> CEffectProbe::s_Seen;

// Runs once for each probe instance as it is initialized. Position and scale stay at their
// defaults when there is no transform, and only the x scale is kept.
void CEffectProbe::OnInitialize()
{
    CNode::OnInitialize();
    SEffectSeen seen;
    seen.m_Template = GetName().c_str();
    // A probe with no parent is recorded with an empty parent name.
    seen.m_Parent = GetParent() ? GetParent()->GetName().c_str() : "";
    if (GetTransform())
    {
        seen.m_Position = GetTransform()->GetPosition();
        seen.m_Scale = GetTransform()->GetScale().x;
    }
    seen.m_Shown = IsShown();
    s_Seen.push_back(seen);
}

namespace
{
// Every animation an animal plays, two frames each at ten frames a second (a loop lasts 0.2 s).
const char* const AllAnimations[] = {"idle", "blink", "idle2sniff", "sniff", "sniff2hungry", "hungry", "hungry2sad",
                                     "sad", "sad2idle", "sniff2idle", "hungry2eat", "eat", "lick", "eat2jump",
                                     "jump", "buue", "idle2cry", "cry", "sad_idle", "hit", "idle_bad"};

std::string RigBytes(bool optionalAnimations)
{
    // One piece of six indices over four vertices, with the settings below, is serialized to
    // bytes; the resource object is destroyed once it is written.
    CMotionResource* motion = CObject::CreateObject<CMotionResource>();
    motion->m_TextureName = "animal_atlas";
    motion->m_Width = motion->m_Height = 30.0f;
    motion->m_Fps = 10;
    const int16_t e = 30 * 30;
    const int16_t vertices[4][4] = {{0, 0, 0, 2048}, {e, 0, 2048, 2048}, {0, e, 0, 0}, {e, e, 2048, 0}};
    const auto* bytes = reinterpret_cast<const uint8_t*>(vertices);
    motion->m_VertexData.assign(bytes, bytes + sizeof(vertices));
    CMotionResource::SPiece piece;
    piece.m_IndexCount = 6;
    motion->m_Pieces.push_back(piece);
    for (const char* name : AllAnimations)
    {
        const std::string animation = name;
        // The "critter" rig leaves out idle2sniff and sniff2idle, so tests can run an animal that
        // lacks these two optional animations.
        if (!optionalAnimations && (animation == "idle2sniff" || animation == "sniff2idle"))
            continue;
        motion->m_Animations.push_back({animation, {1u << 16, 1u << 16}});
    }
    CMemoryWriter writer;
    motion->OnSerialize(writer);
    std::string out(static_cast<const char*>(writer.GetData()), writer.GetSize());
    motion->Destroy();
    return out;
}

const char* const EffectTemplates[] = {"FXHungry1", "FXHungry2", "FXYum1", "FXYum2", "FXYum3", "FXNomNomNom",
                                       "FXAngry1", "FXAngry2", "FXAngry3", "FXFinished1", "FXFinished2",
                                       "FXPuffStars", "FXPuffNormal", "crumbs", "crumbswalnut", "crumbshoney"};
// Template keys are lower case; the instances keep the prototype's name as written.
std::string Lower(std::string name)
{
    // Unsigned char keeps std::tolower defined for every byte value: "FXYum1" gives "fxyum1".
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}
} // namespace

void AnimalSceneTest::SetUp()
{
    WebSceneTest::SetUp();
    CEffectProbe::s_Seen.clear();
    // The rigs are written before the file manager is created over the folder, so every rig can be
    // read through it.
    for (const char* rig : {"squirrel", "hedgehog", "owl", "bear", "spider"})
        m_Data.Write(std::string("data/definitions/") + rig + ".mspr", RigBytes(true));
    m_Data.Write("data/definitions/critter.mspr", RigBytes(false));
    m_Files = std::make_unique<CFileManager>("data", m_Data.Root().string());
    GFileManager = m_Files.get();
    m_Resources = std::make_unique<CResourceManager>();
    GResourceManager = m_Resources.get();
    m_Actions = std::make_unique<CppActionManager>();
    InstallDrawableActionTargets();
    InstallActionAudio(&m_Audio);
    for (const char* name : EffectTemplates)
    {
        auto* probe = MakeNode<CEffectProbe>(name);
        // The transform lets each instance record its position and scale.
        probe->CreateTransform();
        // Registered under the lower-case key; the probe itself is released right after
        // registration.
        GWorld->PrepareDynamicTemplate(probe, Lower(name));
        probe->Release();
    }
    // Lives under the level, so it receives global messages only once Start has attached the level
    // to the world.
    m_Messages = MakeNode<CMessageProbe>("Messages", m_Level);
}

void AnimalSceneTest::TearDown()
{
    InstallActionAudio(nullptr);
    RemoveDrawableActionTargets();
    WebSceneTest::TearDown();
    m_Actions.reset();
    m_Resources.reset();
    GResourceManager = nullptr;
    m_Files.reset();
    GFileManager = nullptr;
}

CGOEater* AnimalSceneTest::Eater(const std::string& name, const std::string& rig, const char* food, int amount,
                                 Vector2 mouth, float size)
{
    auto* eater = MakeNode<CGOEater>(name, m_Level);
    // The amount is narrowed to unsigned char, so values above 255 wrap: 256 becomes 0.
    eater->m_Amount = static_cast<unsigned char>(amount);
    eater->m_FoodType = CName(food);
    CPhysicsShape2DCircle* sensor = CircleShape(0.3f);
    sensor->m_IsSensor = true;
    MakeBody((name + "Body").c_str(), mouth, PBT_Static, {sensor}, eater);
    // The sprite hangs under the eater, not under the body, and its place is set here as the mouth
    // point moved 0.9 down.
    auto* sprite = MakeNodeAt<CMotionSpriteNode>(name + "Sprite", Vector3(mouth.x, mouth.y - 0.9f, 0.0f), eater);
    sprite->m_MotionSprite = CName(rig);
    sprite->m_Animation = "idle";
    sprite->m_Size = Vector2(size, size);
    sprite->m_RenderPasses = TestPass::Main3D;
    MakeNodeAt("Mouth", Vector3(mouth.x, mouth.y, 0.0f), eater);
    // The label is a child of the level, not of the eater, placed 0.5 to the right of the mouth;
    // the eater reaches it only through m_TextNode.
    auto* label = MakeNodeAt<CTextNode>(name + "Label", Vector3(mouth.x + 0.5f, mouth.y, 0.0f), m_Level);
    label->m_RenderPasses = TestPass::Main3D;
    eater->m_TextNode = label;
    return eater;
}

CMotionSpriteNode* AnimalSceneTest::SpriteOf(const CGOEater* eater)
{
    return eater->GetMotionSprite();
}

std::string AnimalSceneTest::AnimationOf(const CGOEater* eater)
{
    return eater->GetAnimation();
}

// Ends an animation at once, without running frames: the animation is switched first, then the
// finished event is raised with its name as the payload.
void AnimalSceneTest::Finish(CGOEater* eater, const std::string& animation)
{
    CMotionSpriteNode* sprite = eater->GetMotionSprite();
    sprite->SetAnimation(animation, 0);
    sprite->EmitEvent(CNode::NE_AnimationFinished, &sprite->m_Animation);
}

// The check comes before each frame, so it returns true without ticking when the animation already
// plays; with the default 600 frames it waits up to 10 seconds at WebStep.
bool AnimalSceneTest::TickUntil(const CGOEater* eater, const std::string& animation, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        if (AnimationOf(eater) == animation)
            return true;
        Tick();
    }
    return AnimationOf(eater) == animation;
}

std::vector<SEffectSeen> AnimalSceneTest::EffectsSeen(const std::string& prefix)
{
    std::vector<SEffectSeen> seen;
    for (const SEffectSeen& effect : CEffectProbe::s_Seen)
        if (effect.m_Template.rfind(prefix, 0) == 0)
            seen.push_back(effect);
    return seen;
}

std::vector<std::vector<std::string>> AnimalSceneTest::EaterQueues() const
{
    std::vector<CNode*> runners;
    // Searches the whole tree below the root; only action nodes not marked for destruction are
    // counted.
    GWorld->GetRootNode()->GetChildrenByName(CName("!@#eater"), runners, true);
    std::vector<std::vector<std::string>> queues;
    for (CNode* runner : runners)
        if (auto* action = Cast<CActionNode>(runner); action && !action->IsMarkedToDestroy())
            queues.push_back(action->GetLines());
    return queues;
}

std::vector<std::string> AnimalSceneTest::Sounds(const std::string& prefix) const
{
    std::vector<std::string> sounds;
    for (const std::string& sound : m_Audio.m_Sounds)
        if (sound.rfind(prefix, 0) == 0)
            sounds.push_back(sound);
    return sounds;
}
