// rigbake: rig sources baked into motion sprites, read back here by a reader of our own that follows
// the file layout (not the engine's), so a fault shared by writer and engine reader still shows.
#include "ToolsTestSupport.h"

#include "tools/common/ToolFiles.h"
#include "tools/rigbake/MotionBaker.h"
#include "tools/rigbake/RigParser.h"

#include <cstdint>
#include <cstring>

namespace
{
using RigBakeTest = ToolsFixture;

// Mirrors the motion file field by field, in the order ReadMotion reads them. Pieces point into
// the flat list of int16 vertex fields by byte offset.
struct SMotion
{
    struct SAnimation
    {
        std::string m_Name;
        std::vector<uint32_t> m_Frames;
    };
    struct SPiece
    {
        // m_Offset is a byte offset into the vertex block. m_Indices is the index count; each quad
        // in these tests has 6, two triangles.
        uint8_t m_Kind;
        uint32_t m_Offset;
        uint16_t m_Indices;
    };
    uint16_t m_Version = 0;
    std::string m_Header, m_Atlas;
    float m_WorldScale = 0, m_Width = 0, m_Height = 0;
    uint16_t m_Divisor = 0;
    uint8_t m_Fps = 0;
    std::vector<SAnimation> m_Animations;
    std::vector<int16_t> m_Vertices;
    std::vector<SPiece> m_Pieces;

    // Vertex v (0..3) of a piece: x, y, u, v.
    std::vector<int> Vertex(unsigned piece, unsigned v) const
    {
        // The offset is in bytes and the vertex fields are shorts, so dividing by 2 gives the
        // index, and each vertex adds 4 fields. For example, piece 1 at offset 32 starts at index
        // 16, so its vertex 3 covers indices 28 to 31.
        const size_t at = m_Pieces[piece].m_Offset / 2 + v * 4;
        return {m_Vertices[at], m_Vertices[at + 1], m_Vertices[at + 2], m_Vertices[at + 3]};
    }
};

// Reads values in host byte order from a vector that must outlive the reader, since only a
// reference is kept. A read past the end sets m_Short and returns zero or an empty string instead
// of stopping, so parsing goes on and AtEnd reports the fault once.
class CByteReader
{
public:
    explicit CByteReader(const std::vector<unsigned char>& bytes) : m_Bytes(bytes) {}
    template <class T>
    T Get()
    {
        T value{};
        if (m_At + sizeof(T) > m_Bytes.size())
        {
            m_Short = true;
            return value;
        }
        std::memcpy(&value, m_Bytes.data() + m_At, sizeof(T));
        m_At += sizeof(T);
        return value;
    }
    std::string String()
    {
        // A string is a uint16 length followed by that many bytes, with no terminator.
        const uint16_t length = Get<uint16_t>();
        if (m_At + length > m_Bytes.size())
        {
            m_Short = true;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(m_Bytes.data()) + m_At, length);
        m_At += length;
        return text;
    }
    // True only if no read ran short and every byte was used, so both a cut-off file and left-over
    // bytes fail.
    bool AtEnd() const { return !m_Short && m_At == m_Bytes.size(); }

private:
    const std::vector<unsigned char>& m_Bytes;
    size_t m_At = 0;
    bool m_Short = false;
};

// Reads the whole file; fails the test when bytes are missing or left over.
SMotion ReadMotion(const std::vector<unsigned char>& bytes)
{
    CByteReader in(bytes);
    SMotion motion;
    motion.m_Version = in.Get<uint16_t>();
    motion.m_Header = in.String();
    motion.m_WorldScale = in.Get<float>();
    motion.m_Divisor = in.Get<uint16_t>();
    motion.m_Atlas = in.String();
    motion.m_Width = in.Get<float>();
    motion.m_Height = in.Get<float>();
    motion.m_Fps = in.Get<uint8_t>();
    const uint32_t animations = in.Get<uint32_t>();
    // The caps of 1000 animations and 100000 frames keep a garbage count from looping for a long
    // time. A short read then shows up in AtEnd.
    for (uint32_t a = 0; a < animations && a < 1000; ++a)
    {
        SMotion::SAnimation animation;
        animation.m_Name = in.String();
        const uint32_t frames = in.Get<uint32_t>();
        for (uint32_t f = 0; f < frames && f < 100000; ++f)
            animation.m_Frames.push_back(in.Get<uint32_t>());
        motion.m_Animations.push_back(animation);
    }
    const uint32_t vertexBytes = in.Get<uint32_t>();
    const uint16_t pieces = in.Get<uint16_t>();
    // vertexBytes / 2 is the number of shorts. An odd byte would be left unread and fail AtEnd.
    for (uint32_t i = 0; i < vertexBytes / 2; ++i)
        motion.m_Vertices.push_back(in.Get<int16_t>());
    // Each piece record has 12 bytes: kind (1), a byte (1), a short (2), offset (4), index count
    // (2), a short (2). The unnamed fields are read and dropped to keep the position right.
    for (uint16_t p = 0; p < pieces; ++p)
    {
        SMotion::SPiece piece;
        piece.m_Kind = in.Get<uint8_t>();
        in.Get<uint8_t>();
        in.Get<uint16_t>();
        piece.m_Offset = in.Get<uint32_t>();
        piece.m_Indices = in.Get<uint16_t>();
        in.Get<uint16_t>();
        motion.m_Pieces.push_back(piece);
    }
    // EXPECT, not ASSERT, because this function returns a value. ASSERT can only be used in
    // functions that return void.
    EXPECT_TRUE(in.AtEnd()) << "the file holds exactly the fields of its layout";
    return motion;
}

struct SBake
{
    bool m_Baked = false;
    std::string m_Report;
    std::vector<unsigned char> m_Bytes;
};

// Parser and baker share one set of diagnostics named test.rig, so every message reads
// "test.rig:<line>: ...". Bake runs only after a clean parse.
SBake Bake(const std::string& text)
{
    CDiagnostics diagnostics("test.rig");
    SRig rig;
    SBake result;
    result.m_Baked = CRigParser(diagnostics).Parse(text, rig) && CMotionBaker(diagnostics).Bake(rig, result.m_Bytes);
    result.m_Report = diagnostics.Text();
    return result;
}

// A 100 x 50 atlas (a 128 x 64 texture once padded), one 30 x 10 part at (10, 20).
const char* const kHeader = "atlas bar_atlas 100 50\nsize 200 100\nfps 4\npart bar 10 20 30 10 0 0\n";
} // namespace

TEST_F(RigBakeTest, HeaderAnimationsAndPieceRecordsFollowTheLayout)
{
    // At fps 4, "move" of 1 s gives 4 frames and "stand still" of 0.5 s gives 2. The name in
    // quotes may contain a space.
    SBake baked = Bake(std::string(kHeader) + "worldscale 2\nanimation move 1\n  bar 0 0 0 0 1\n  bar 1 40 0 0 1\n"
                                             "animation \"stand still\" 0.5\n  bar 0 5 5 0 1\n");
    ASSERT_TRUE(baked.m_Baked) << baked.m_Report;
    SMotion motion = ReadMotion(baked.m_Bytes);
    EXPECT_EQ(motion.m_Version, 3);
    EXPECT_EQ(motion.m_WorldScale, 2.0f);
    // Positions are stored in units of 1/30, the factor the later tests multiply by.
    EXPECT_EQ(motion.m_Divisor, 30);
    EXPECT_EQ(motion.m_Atlas, "bar_atlas");
    EXPECT_EQ(motion.m_Width, 200.0f);
    EXPECT_EQ(motion.m_Height, 100.0f);
    EXPECT_EQ(motion.m_Fps, 4);
    ASSERT_EQ(motion.m_Animations.size(), 2u);
    EXPECT_EQ(motion.m_Animations[0].m_Name, "move");
    EXPECT_EQ(motion.m_Animations[1].m_Name, "stand still");
    ASSERT_EQ(motion.m_Animations[0].m_Frames.size(), 4u) << "1 s at 4 frames per second";
    ASSERT_EQ(motion.m_Animations[1].m_Frames.size(), 2u);
    // Each moving frame has its own piece; the still frames share one.
    for (uint32_t f = 0; f < 4; ++f)
        EXPECT_EQ(motion.m_Animations[0].m_Frames[f], f | (1u << 16));
    // A frame entry holds its first piece index in the low 16 bits and its piece count in the high
    // 16 bits. Both still frames point at piece 4 with count 1, so 4 + 1 = 5 pieces in all.
    EXPECT_EQ(motion.m_Animations[1].m_Frames[0], 4u | (1u << 16));
    EXPECT_EQ(motion.m_Animations[1].m_Frames[1], motion.m_Animations[1].m_Frames[0]);
    ASSERT_EQ(motion.m_Pieces.size(), 5u);
    for (size_t p = 0; p < motion.m_Pieces.size(); ++p)
    {
        EXPECT_EQ(motion.m_Pieces[p].m_Kind, 0);
        // Each piece takes 4 vertices x 4 shorts x 2 bytes = 32 bytes.
        EXPECT_EQ(motion.m_Pieces[p].m_Offset, p * 32) << "four vertices of 4 shorts per piece";
        EXPECT_EQ(motion.m_Pieces[p].m_Indices, 6);
    }
}

TEST_F(RigBakeTest, CornersAreMovedTurnedScaledAndTexturedInQuadOrder)
{
    // Keys: moving right over 1 s (frame 1 at 0.25 s); a quarter turn clockwise; a mirrored, stretched
    // scale; held after the last key. Positions in 1/30 units; the part's pivot is its top-left corner.
    struct Case
    {
        const char* keys;
        unsigned frame;
        std::vector<std::vector<int>> corners; // x, y, u, v of bottom-right, bottom-left, top-right, top-left
    };
    // Texture: u = x / 128 * 2048, v = (1 - y / 64) * 2048 for the part's atlas rectangle (10, 20)-(40, 30).
    const int u0 = 160, u1 = 640, vTop = 1408, vBottom = 1088;
    // For example, u0 = 10 / 128 * 2048 = 160 and vTop = (1 - 20 / 64) * 2048 = 1408. In the first
    // case, frame 1 at 0.25 s is a quarter of the way from 0 to 40, so x runs 10..40. In the
    // third, scale -1,2 mirrors the 30 width to x 50..20 and doubles the 10 height to y 50..70. In
    // the fourth, frame 3 at 0.75 s lies past the last key at 0.25 s and holds x = 8.
    const Case cases[] = {
        {"  bar 0 0 0 0 1\n  bar 1 40 0 0 1\n", 1,
         {{40 * 30, 10 * 30, u1, vBottom}, {10 * 30, 10 * 30, u0, vBottom}, {40 * 30, 0, u1, vTop}, {10 * 30, 0, u0, vTop}}},
        {"  bar 0 50 50 90 1\n", 0,
         {{40 * 30, 80 * 30, u1, vBottom}, {40 * 30, 50 * 30, u0, vBottom}, {50 * 30, 80 * 30, u1, vTop}, {50 * 30, 50 * 30, u0, vTop}}},
        {"  bar 0 50 50 0 -1,2\n", 0,
         {{20 * 30, 70 * 30, u1, vBottom}, {50 * 30, 70 * 30, u0, vBottom}, {20 * 30, 50 * 30, u1, vTop}, {50 * 30, 50 * 30, u0, vTop}}},
        {"  bar 0 0 0 0 1\n  bar 0.25 8 0 0 1\n", 3,
         {{38 * 30, 10 * 30, u1, vBottom}, {8 * 30, 10 * 30, u0, vBottom}, {38 * 30, 0, u1, vTop}, {8 * 30, 0, u0, vTop}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        SBake baked = Bake(std::string(kHeader) + "animation a 1\n" + c.keys);
        ASSERT_TRUE(baked.m_Baked) << baked.m_Report;
        SMotion motion = ReadMotion(baked.m_Bytes);
        ASSERT_GT(motion.m_Animations[0].m_Frames.size(), c.frame);
        // Only the low half is kept: the index of the frame's first piece. Each of these cases
        // draws one part.
        const unsigned piece = motion.m_Animations[0].m_Frames[c.frame] & 0xFFFF;
        for (unsigned v = 0; v < 4; ++v)
        {
            const std::vector<int>& expected = c.corners[v];
            std::vector<int> got = motion.Vertex(piece, v);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[k], expected[k], 1) << "corner " << v << " field " << k;
        }
    }
}

TEST_F(RigBakeTest, PartsAreDrawnInDeclarationOrderAndOnlyWhenKeyed)
{
    // "unused" is never keyed, so only two pieces exist. "front" is keyed first in the animation,
    // but "back" is declared first and is drawn first.
    SBake baked = Bake("atlas a 64 64\nsize 64 64\nfps 10\npart back 0 0 8 8 0 0\npart unused 8 0 8 8 0 0\n"
                       "part front 16 0 8 8 0 0\nanimation a 0.1\n  front 0 1 1 0 1\n  back 0 2 2 0 1\n");
    ASSERT_TRUE(baked.m_Baked) << baked.m_Report;
    SMotion motion = ReadMotion(baked.m_Bytes);
    ASSERT_EQ(motion.m_Animations[0].m_Frames.size(), 1u);
    EXPECT_EQ(motion.m_Animations[0].m_Frames[0] >> 16, 2u);
    ASSERT_EQ(motion.m_Pieces.size(), 2u);
    EXPECT_EQ(motion.Vertex(0, 3)[2], 0) << "\"back\" (u from 0) comes first";
    // front's left edge u is 16 / 64 * 2048 = 512.
    EXPECT_EQ(motion.Vertex(1, 3)[2], 16 * 2048 / 64);
}

TEST_F(RigBakeTest, ParentsPosesSwapsLayersHidingAndEasingPlaceThePieces)
{
    // A 64 x 64 atlas: u of a part's left edge is its x / 64 * 2048. "tip" hangs from "base".
    const std::string header = "atlas a 64 64\nsize 64 64\nfps 4\npart base 0 0 8 8 0 0\n"
                               "part tip 8 0 8 8 0 0 parent=base\npart alt 16 0 8 8 0 0\n";
    struct Case
    {
        const char* what;
        const char* top;  // lines before the animation
        const char* keys; // of "animation a 1"
        unsigned frame;   // at 4 frames per second
        std::vector<std::vector<float>> pieces; // top-left corner x, y (motion units) and u (atlas px), in drawing order
    };
    // Worked values: turned 90 degrees, base at (10, 10) puts tip's (4, 0) at (10, 14); scaled by
    // 2 it lands at (18, 10). At frame 1 (t = 0.25), inout gives 6.25, which is 0.15625 of 40,
    // where linear would give 10. At frame 2 (t = 0.5), ease in gives 10, a quarter of the way. At
    // frame 2 (t = 0.5), ease=out gives 30, three quarters of the way. Pose q takes tip (1, 0)
    // from p and its own base (6, 6), so tip sits at (7, 6).
    const Case cases[] = {
        {"a child turns and moves with its parent", "", "  base 0 10 10 90 1\n  tip 0 4 0 0 1\n", 0, {{10, 10, 0}, {10, 14, 8}}},
        {"a child is scaled with its parent", "", "  base 0 10 10 0 2\n  tip 0 4 0 0 1\n", 0, {{10, 10, 0}, {18, 10, 8}}},
        {"a swapped picture holds until the next key", "", "  base 0 5 5 0 1 image=alt\n  base 0.5 5 5 0 1\n", 1, {{5, 5, 16}}},
        {"the key after a swap brings the own picture back", "", "  base 0 5 5 0 1 image=alt\n  base 0.5 5 5 0 1\n", 2, {{5, 5, 0}}},
        {"a higher layer is drawn later", "", "  base 0 1 1 0 1 layer=1\n  alt 0 2 2 0 1\n", 0, {{2, 2, 16}, {1, 1, 0}}},
        {"a hidden part still carries its children", "", "  base 0 1 1 0 1 hidden\n  tip 0 3 0 0 1\n", 0, {{4, 1, 8}}},
        {"a child of an unkeyed part is not drawn", "", "  tip 0 3 0 0 1\n  alt 0 2 2 0 1\n", 0, {{2, 2, 16}}},
        {"step holds the value", "", "  base 0 0 0 0 1 ease=step\n  base 1 40 0 0 1\n", 2, {{0, 0, 0}}},
        {"in-out starts slowly", "", "  base 0 0 0 0 1 ease=inout\n  base 1 40 0 0 1\n", 1, {{6.25f, 0, 0}}},
        {"the default ease applies to later keys", "ease in\n", "  base 0 0 0 0 1\n  base 1 40 0 0 1\n", 2, {{10, 0, 0}}},
        {"a pose places its parts; a part's own key refines it", "pose p\n  base 5 5 0 1\n  tip 1 0 0 1\n",
         "  pose 0 p\n  tip 0 2 0 0 1\n", 0, {{5, 5, 0}, {7, 5, 8}}},
        {"a pose starts from its base pose", "pose p\n  base 5 5 0 1\n  tip 1 0 0 1\npose q p\n  base 6 6 0 1\n",
         "  pose 0 q\n", 0, {{6, 6, 0}, {7, 6, 8}}},
        {"the ease of a pose line applies to its keys", "pose p\n  base 0 0 0 1\npose q\n  base 40 0 0 1\n",
         "  pose 0 p ease=out\n  pose 1 q\n", 2, {{30, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SBake baked = Bake(header + c.top + "animation a 1\n" + c.keys);
        ASSERT_TRUE(baked.m_Baked) << baked.m_Report;
        SMotion motion = ReadMotion(baked.m_Bytes);
        ASSERT_GT(motion.m_Animations[0].m_Frames.size(), c.frame);
        const uint32_t entry = motion.m_Animations[0].m_Frames[c.frame];
        // The piece count in the high half must match the number of parts expected to be drawn.
        ASSERT_EQ(entry >> 16, c.pieces.size());
        for (unsigned i = 0; i < c.pieces.size(); ++i)
        {
            // The pieces of one frame are consecutive from its first index. Vertex 3 is the
            // top-left corner.
            const std::vector<int> corner = motion.Vertex((entry & 0xFFFF) + i, 3);
            EXPECT_NEAR(corner[0], c.pieces[i][0] * 30, 1) << "piece " << i << " x";
            EXPECT_NEAR(corner[1], c.pieces[i][1] * 30, 1) << "piece " << i << " y";
            // u is stored as atlas pixels x 2048 / 64, which is 32 per pixel.
            EXPECT_NEAR(corner[2], c.pieces[i][2] * 32, 1) << "piece " << i << " u";
        }
    }
}

TEST_F(RigBakeTest, BadSourcesFailWithTheLineAndWhatIsWrong)
{
    const std::string header = kHeader;
    struct Case
    {
        std::string source;
        const char* expected;
    };
    const Case cases[] = {
        {header + "animation a 1\n  leg 0 0 0 0 1\n", "test.rig:6: unknown part \"leg\""},
        {header + "animation a 1\n  bar 0.5 0 0 0 1\n  bar 0.5 1 0 0 1\n", "test.rig:7: keys of part \"bar\" must be in time order"},
        {header + "animation a 1\n  bar 2 0 0 0 1\n", "test.rig:6: key time 2 s lies outside the animation (0 to 1 s)"},
        {header + "animation a 1\n  bar 0 zero 0 0 1\n", "test.rig:6: bad x \"zero\": expected a number"},
        {header + "animation a 1\n  bar 0 0 0 0\n", "test.rig:6: expected \"<part> <time> <x> <y> <rotation> <scale>\""},
        {header + "animation a 1\n", "test.rig:5: animation \"a\" has no keys"},
        {header + "animation a 1\n  bar 0 0 0 0 1\nanimation a 1\n  bar 0 0 0 0 1\n", "test.rig:7: animation \"a\" is declared twice"},
        {header + "part bar 0 0 1 1 0 0\nanimation a 1\n  bar 0 0 0 0 1\n", "test.rig:5: part \"bar\" is declared twice"},
        {header + "part wide 90 0 20 10 0 0\nanimation a 1\n  wide 0 0 0 0 1\n", "test.rig:5: part \"wide\" reaches outside the 100 x 50 atlas"},
        {header + "animation a 0\n  bar 0 0 0 0 1\n", "test.rig:5: the length of an animation must be above 0"},
        {header + "animation a 1025\n  bar 0 0 0 0 1\n", "test.rig:5: animation \"a\" would have 4100 frames; at most 4096"},
        {header + "animation a 1e30\n  bar 0 0 0 0 1\n", "test.rig:5: animation \"a\" would have 4000000"},
        {header + "frames 3\nanimation a 1\n  bar 0 0 0 0 1\n", "test.rig:5: unknown keyword \"frames\""},
        {"atlas a 64 64\nsize 64 64\nfps 0\n", "test.rig:3: bad frame rate \"0\": expected a whole number from 1 to 255"},
        {"  bar 0 0 0 0 1\n", "test.rig:1: bad indentation: keys belong under an \"animation\" line"},
        {"size 64 64\nfps 10\n", "test.rig: no \"atlas\" line"},
        {header + "animation a 1\n  bar 0 2000 0 0 1\n", "test.rig:6: part \"bar\" of animation \"a\" leaves the coordinate range"},
        {header + "animation a 1\n  bar 0 0 0 0 1 wobble=2\n", "test.rig:6: unknown option \"wobble=2\""},
        {header + "animation a 1\n  bar 0 0 0 0 1 ease=bouncy\n", "test.rig:6: bad ease \"bouncy\": expected linear, in, out, inout or step"},
        {header + "ease sometimes\nanimation a 1\n  bar 0 0 0 0 1\n", "test.rig:5: bad ease \"sometimes\""},
        {header + "animation a 1\n  bar 0 0 0 0 1 image=leg\n", "test.rig:6: unknown image part \"leg\""},
        {header + "animation a 1\n  bar 0 0 0 0 1 layer=high\n", "test.rig:6: bad layer \"high\""},
        {header + "animation a 1\n  pose 0 stand\n", "test.rig:6: unknown pose \"stand\""},
        {header + "animation a 1\n  pose 0.5\n", "test.rig:6: expected \"pose <time> <pose> [ease=<kind>]\""},
        {header + "pose p\n  bar 0 0 0 1\nanimation a 1\n  pose 2 p\n", "test.rig:8: key time 2 s lies outside the animation"},
        {header + "pose p\n  bar 0 0 0 1\npose p\n", "test.rig:7: pose \"p\" is declared twice (first at line 5)"},
        {header + "pose p\n  bar 0 0 0 1\n  bar 1 0 0 1\n", "test.rig:7: part \"bar\" appears twice in pose \"p\""},
        {header + "pose p\n  bar 0 0\n", "test.rig:6: expected \"<part> <x> <y> <rotation> <scale> [options]\""},
        {header + "pose p\n  leg 0 0 0 1\n", "test.rig:6: unknown part \"leg\""},
        {header + "pose q p\n", "test.rig:5: unknown pose \"p\" (poses are declared before their use)"},
        {header + "part tip 0 0 4 4 0 0 parent=stem\nanimation a 1\n  bar 0 0 0 0 1\n", "test.rig:5: unknown parent \"stem\" of part \"tip\""},
        {header + "part x 0 0 4 4 0 0 parent=y\npart y 0 0 4 4 0 0 parent=x\nanimation a 1\n  bar 0 0 0 0 1\n",
         "test.rig:5: part \"x\" is its own ancestor"},
        {header + "part tip 0 0 4 4 0 0 mother=bar\n", "test.rig:5: expected \"part <name> <x> <y> <width> <height> <pivot x> <pivot y> [parent=<part>]\""},
        {header + "part pose 0 0 4 4 0 0\n", "test.rig:5: \"pose\" cannot name a part"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        SBake baked = Bake(c.source);
        EXPECT_FALSE(baked.m_Baked);
        EXPECT_NE(baked.m_Report.find(c.expected), std::string::npos) << baked.m_Report;
    }
}

TEST_F(RigBakeTest, TheContentRigBakesEveryFrameWithEveryPart)
{
    std::string text;
    // Depends on the content rig in the source tree: two animations of 12 and 6 frames, with five
    // parts drawn in each frame.
    ASSERT_TRUE(ToolFiles::ReadText(SKEINLY_SOURCE_DIR "/content/rigs/test_critter.rig", text));
    SBake baked = Bake(text);
    ASSERT_TRUE(baked.m_Baked) << baked.m_Report;
    SMotion motion = ReadMotion(baked.m_Bytes);
    EXPECT_EQ(motion.m_Atlas, "critter_atlas");
    ASSERT_EQ(motion.m_Animations.size(), 2u);
    EXPECT_EQ(motion.m_Animations[0].m_Name, "idle");
    EXPECT_EQ(motion.m_Animations[0].m_Frames.size(), 12u);
    EXPECT_EQ(motion.m_Animations[1].m_Frames.size(), 6u);
    for (const auto& animation : motion.m_Animations)
        for (uint32_t entry : animation.m_Frames)
        {
            EXPECT_EQ(entry >> 16, 5u) << animation.m_Name << ": every part in every frame";
            // Each frame's range of pieces must lie inside the piece list.
            EXPECT_LE((entry & 0xFFFF) + (entry >> 16), motion.m_Pieces.size());
        }
    // Every corner lies inside the motion's rectangle, so the sprite's anchor means what it says.
    for (size_t i = 0; i < motion.m_Vertices.size(); i += 4)
    {
        // Vertex fields come in fours, so i is a vertex's x and i + 1 its y, both checked in 1/30
        // units.
        EXPECT_GE(motion.m_Vertices[i], 0);
        EXPECT_LE(motion.m_Vertices[i], 184 * 30);
        EXPECT_GE(motion.m_Vertices[i + 1], 0);
        EXPECT_LE(motion.m_Vertices[i + 1], 124 * 30);
    }
}

TEST_F(RigBakeTest, CommandLineWritesTheFileOrReportsAndLeavesNone)
{
    const std::string tool = SKEINLY_RIGBAKE;
    WriteFile("good.rig", std::string(kHeader) + "animation a 1\n  bar 0 0 0 0 1\n");
    SCommandResult good = RunCommand(tool + " " + Path("good.rig") + " " + Path("out/good.mspr"));
    EXPECT_EQ(good.m_ExitCode, 0) << good.m_Output;
    std::string bytes;
    ASSERT_TRUE(ToolFiles::ReadText(Path("out/good.mspr"), bytes));
    // The file written by the command gets the same layout check as the baked bytes in the other
    // tests.
    ReadMotion(std::vector<unsigned char>(bytes.begin(), bytes.end()));

    WriteFile("bad.rig", std::string(kHeader) + "animation a 1\n  leg 0 0 0 0 1\n");
    SCommandResult bad = RunCommand(tool + " " + Path("bad.rig") + " " + Path("out/bad.mspr"));
    EXPECT_EQ(bad.m_ExitCode, 1);
    // The command line names the source by the path it was given, then the line number and the
    // reason.
    EXPECT_NE(bad.m_Output.find(Path("bad.rig") + ":6: unknown part \"leg\""), std::string::npos) << bad.m_Output;
    EXPECT_FALSE(fs::exists(Path("out/bad.mspr")));
    // With no arguments at all, the command exits with 2, the code for bad usage.
    EXPECT_EQ(RunCommand(tool).m_ExitCode, 2);
}
