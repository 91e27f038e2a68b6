// The animals, the spider and the magpie as the build baked them (build/bin/data/definitions): every
// animation the game sets or tests is there, long enough to report its end, and drawn inside the
// motion's box; and, from the rig sources, each animation starts on the pose the one before it in the
// game's chains ends on, and loops end where they start, so nothing jumps on screen.
#include "drawables/DrawablesRegistration.h"
#include "drawables/MotionResource.h"
#include "files/MemoryReader.h"
#include "tests/support/CoreTestServices.h"
#include "tools/common/ToolFiles.h"
#include "tools/rigbake/MotionBaker.h"
#include "tools/rigbake/RigParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class CMotionEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartCoreTestServices(CoreTestOptions(nullptr, &RegisterDrawableClasses)); }
    void TearDown() override { StopCoreTestServices(); }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CMotionEnvironment);

const std::vector<std::string> kEaterAnimations = {
    "idle",       "blink", "idle2sniff", "sniff", "sniff2hungry", "hungry", "hungry2sad", "sad",  "sad2idle", "sniff2idle",
    "hungry2eat", "eat",   "lick",       "eat2jump", "jump",      "buue",   "idle2cry",   "cry",  "sad_idle"};

struct SCreature
{
    const char* name;
    std::vector<std::string> animations;
    // (from, to): `to` follows `from` in a chain, so it starts on the pose `from` ends on.
    std::vector<std::pair<std::string, std::string>> follows;
    std::vector<std::string> loops;
};

const std::vector<std::pair<std::string, std::string>> kEaterChains = {
    {"idle", "blink"},         {"blink", "idle"},         {"idle", "idle2sniff"},  {"idle2sniff", "sniff"},
    {"sniff", "sniff2hungry"}, {"sniff2hungry", "hungry"}, {"hungry", "hungry2sad"}, {"hungry2sad", "sad"},
    {"sad", "sad2idle"},       {"sad2idle", "idle"},      {"sniff", "sniff2idle"}, {"sniff2idle", "idle"},
    {"hungry", "hungry2eat"},  {"hungry2eat", "eat"},     {"hungry2eat", "eat2jump"}, {"eat", "lick"},
    {"eat", "idle"},           {"lick", "idle"},          {"eat2jump", "jump"},    {"idle", "buue"},
    {"buue", "idle"},          {"idle", "idle2cry"},      {"idle2cry", "cry"}};
const std::vector<std::string> kEaterLoops = {"idle", "sniff", "hungry", "sad", "jump", "cry", "sad_idle"};

const SCreature kCreatures[] = {
    {"squirrel", kEaterAnimations, kEaterChains, kEaterLoops},
    {"hedgehog", kEaterAnimations, kEaterChains, kEaterLoops},
    {"owl", kEaterAnimations, kEaterChains, kEaterLoops},
    {"bear", kEaterAnimations, kEaterChains, kEaterLoops},
    {"spider", {"idle", "hit", "idle_bad"}, {{"hit", "idle_bad"}}, {"idle", "idle_bad"}},
    {"enemy", {"idle", "blink", "eat", "lick"}, {{"idle", "blink"}, {"blink", "idle"}, {"idle", "eat"}, {"eat", "lick"}, {"lick", "idle"}}, {"idle"}},
};

// A motion resource read from the data tree through the engine's reader; released when it goes.
class CBakedMotion
{
public:
    explicit CBakedMotion(const std::string& name) : m_Motion(CObject::CreateObject<CMotionResource>())
    {
        m_Motion->SetLoadKey(name);
        m_Present = ToolFiles::ReadText(SKEINLY_DATA_DIR "/definitions/" + name + ".mspr", m_Bytes);
        CMemoryReader reader(m_Bytes.data(), unsigned(m_Bytes.size()), false);
        m_Read = m_Present && m_Motion->OnSerialize(reader);
    }
    ~CBakedMotion() { m_Motion->Release(); }
    CBakedMotion(const CBakedMotion&) = delete;
    CBakedMotion& operator=(const CBakedMotion&) = delete;

    const CMotionResource* operator->() const { return m_Motion; }
    bool Present() const { return m_Present; }
    bool Read() const { return m_Read; }

private:
    CMotionResource* m_Motion;
    std::string m_Bytes;
    bool m_Present = false, m_Read = false;
};

bool ParseRig(const std::string& name, SRig& rig, std::string& report)
{
    std::string text;
    const std::string path = SKEINLY_SOURCE_DIR "/content/rigs/" + name + ".rig";
    if (!ToolFiles::ReadText(path, text))
    {
        report = path + ": cannot be read";
        return false;
    }
    CDiagnostics diagnostics(path);
    const bool parsed = CRigParser(diagnostics).Parse(text, rig);
    report = diagnostics.Text();
    return parsed;
}

const SRigAnimation* Find(const SRig& rig, const std::string& name)
{
    for (const SRigAnimation& animation : rig.m_Animations)
        if (animation.m_Name == name)
            return &animation;
    return nullptr;
}

// The largest difference of any coordinate between two frames (in 1/30 motion units), or a huge value
// when they do not draw the same number of pieces.
int Distance(const std::vector<short>& a, const std::vector<short>& b)
{
    if (a.size() != b.size())
        return 1 << 20;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}
} // namespace

TEST(AnimalMotions, EveryAnimationTheGameUsesIsBakedWithAtLeastTwoFrames)
{
    for (const SCreature& creature : kCreatures)
    {
        SCOPED_TRACE(creature.name);
        CBakedMotion motion(creature.name);
        ASSERT_TRUE(motion.Present()) << "build the rigs first";
        ASSERT_TRUE(motion.Read());
        EXPECT_EQ(motion->m_TextureName, std::string(creature.name) + "_atlas");
        for (const std::string& name : creature.animations)
        {
            const CMotionResource::SAnimation* animation = motion->FindAnimation(name);
            ASSERT_NE(animation, nullptr) << name;
            // A one-frame animation never reports its end, and the chains wait for that.
            EXPECT_GE(animation->m_Frames.size(), 2u) << name;
            for (uint32_t entry : animation->m_Frames)
            {
                EXPECT_GT(entry >> 16, 0u) << name << ": every frame draws something";
                EXPECT_LE((entry & 0xFFFF) + (entry >> 16), motion->m_Pieces.size()) << name;
            }
        }
    }
}

TEST(AnimalMotions, EveryPieceStaysInsideTheMotionsBox)
{
    // The box is what the sprite's anchor point is a fraction of; a part outside it is cut off in the
    // contact sheet and sits off-centre in a level.
    for (const SCreature& creature : kCreatures)
    {
        SCOPED_TRACE(creature.name);
        CBakedMotion motion(creature.name);
        ASSERT_TRUE(motion.Read());
        const int right = int(motion->m_Width * motion->m_Divisor), bottom = int(motion->m_Height * motion->m_Divisor);
        int outside = 0;
        int low[2] = {0, 0}, high[2] = {0, 0};
        for (const CMotionResource::SPiece& piece : motion->m_Pieces)
            for (unsigned v = 0; v < 4; ++v)
            {
                int16_t xy[2];
                std::memcpy(xy, motion->m_VertexData.data() + piece.m_Offset + v * 8, sizeof(xy));
                outside += xy[0] < 0 || xy[0] > right || xy[1] < 0 || xy[1] > bottom;
                for (int k = 0; k < 2; ++k)
                {
                    low[k] = std::min(low[k], int(xy[k]));
                    high[k] = std::max(high[k], int(xy[k]));
                }
            }
        EXPECT_EQ(outside, 0) << "corners outside the " << motion->m_Width << " x " << motion->m_Height
                              << " box, reaching from (" << low[0] / float(motion->m_Divisor) << ", " << low[1] / float(motion->m_Divisor)
                              << ") to (" << high[0] / float(motion->m_Divisor) << ", " << high[1] / float(motion->m_Divisor) << ")";
    }
}

TEST(AnimalMotions, ChainedAnimationsMeetWithoutAJumpAndLoopsCloseOnThemselves)
{
    // Within 2 motion units: what the eye cannot tell from a still pose at this size.
    const int tolerance = 2 * CMotionBaker::CoordinateDivisor;
    for (const SCreature& creature : kCreatures)
    {
        SCOPED_TRACE(creature.name);
        SRig rig;
        std::string report;
        ASSERT_TRUE(ParseRig(creature.name, rig, report)) << report;
        CDiagnostics diagnostics(creature.name);
        CMotionBaker baker(diagnostics);
        auto frameAt = [&](const std::string& name, bool atEnd) {
            std::vector<short> frame;
            const SRigAnimation* animation = Find(rig, name);
            EXPECT_NE(animation, nullptr) << name;
            if (animation)
            {
                EXPECT_TRUE(baker.BakeFrame(rig, *animation, atEnd ? animation->m_Length : 0.0f, frame)) << name;
            }
            return frame;
        };
        for (const auto& [from, to] : creature.follows)
            EXPECT_LE(Distance(frameAt(from, true), frameAt(to, false)), tolerance) << from << " -> " << to;
        for (const std::string& loop : creature.loops)
            EXPECT_LE(Distance(frameAt(loop, true), frameAt(loop, false)), tolerance) << loop << " loops";
    }
}
