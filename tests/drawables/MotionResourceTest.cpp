/*
 * Tests reading and writing of motion sprite ".mspr" files through CMotionResource::OnSerialize,
 * with MsprFile encoding both sample and damaged files. CReadMotion reads bytes into a fresh
 * resource, remembers whether the read succeeded and releases the resource when it goes out of
 * scope. Write serializes a resource back into bytes. The cases cover the defaults of older
 * versions, byte-exact round trips, every truncation, and counts or ranges that point beyond the
 * data.
 */
#include "DrawablesTestSupport.h"

#include "drawables/MotionResource.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"

namespace
{
// A motion resource read from bytes; released when it goes.
class CReadMotion
{
public:
    // The load key is set before reading so that log lines name 'test.mspr'.
    explicit CReadMotion(const std::string& bytes) : m_Motion(CObject::CreateObject<CMotionResource>())
    {
        m_Motion->SetLoadKey("test.mspr");
        CMemoryReader reader(bytes.data(), unsigned(bytes.size()), false);
        m_Read = m_Motion->OnSerialize(reader);
    }
    ~CReadMotion() { m_Motion->Release(); }

    CMotionResource* operator->() const { return m_Motion; }
    CMotionResource& operator*() const { return *m_Motion; }
    bool Read() const { return m_Read; }

private:
    CMotionResource* m_Motion;
    bool m_Read = false;
};

// A failed write is flagged, but whatever bytes the writer holds are still returned.
std::string Write(CMotionResource& motion)
{
    CMemoryWriter writer;
    EXPECT_TRUE(motion.OnSerialize(writer));
    return std::string(static_cast<const char*>(writer.GetData()), writer.GetSize());
}

TEST(MotionResource, OlderVersionsKeepTheDefaultScaleAndDivisor)
{
    struct Case
    {
        uint16_t version;
        float scale;
        uint16_t divisor;
    };
    // Every file carries scale 2.5 and divisor 12. Version 1 keeps both defaults (1 and 30),
    // version 2 takes only the scale, and version 3 takes both.
    const Case cases[] = {{1, 1.0f, 30}, {2, 2.5f, 30}, {3, 2.5f, 12}};
    for (const Case& c : cases)
    {
        MsprFile file = MsprFile::Sample();
        file.version = c.version;
        file.worldScale = 2.5f;
        file.divisor = 12;
        CReadMotion motion(file.Encode());
        ASSERT_TRUE(motion.Read()) << c.version;
        EXPECT_FLOAT_EQ(motion->m_WorldScale, c.scale) << c.version;
        EXPECT_EQ(motion->m_Divisor, c.divisor) << c.version;
        EXPECT_EQ(motion->m_TextureName, "atlas");
        EXPECT_EQ(motion->m_Fps, 10);
        EXPECT_EQ(motion->m_Animations.size(), 2u);
        EXPECT_EQ(motion->m_Pieces.size(), 3u);
    }
}

TEST(MotionResource, WritesVersionThreeThatReadsBackTheSame)
{
    const MsprFile sample = MsprFile::Sample();
    CReadMotion motion(sample.Encode());
    ASSERT_TRUE(motion.Read());
    EXPECT_EQ(Write(*motion), sample.Encode()) << "a version 3 file is written back byte for byte";

    MsprFile old = MsprFile::Sample();
    old.version = 1;
    CReadMotion oldMotion(old.Encode());
    ASSERT_TRUE(oldMotion.Read());
    const std::string rewritten = Write(*oldMotion);
    // The version is written as 3 whatever version was read.
    EXPECT_EQ(uint8_t(rewritten[0]), 3);
    CReadMotion again(rewritten);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again->GetHeaderVersion(), 3);
    EXPECT_FLOAT_EQ(again->m_WorldScale, 1.0f);
    EXPECT_EQ(again->m_Divisor, 30);
    EXPECT_EQ(again->m_VertexData, oldMotion->m_VertexData);
    ASSERT_EQ(again->m_Animations.size(), 2u);
    EXPECT_EQ(again->m_Animations[1].m_Name, "jump");
    EXPECT_EQ(again->m_Animations[1].m_Frames, oldMotion->m_Animations[1].m_Frames);
    ASSERT_EQ(again->m_Pieces.size(), 3u);
    EXPECT_EQ(again->m_Pieces[2].m_Kind, 2);
    // The sample's third piece sits at offset 80 with 3 indices; these must survive a read of
    // version 1 and a write as version 3.
    EXPECT_EQ(again->m_Pieces[2].m_Offset, 80u);
    EXPECT_EQ(again->m_Pieces[2].m_IndexCount, 3);
    EXPECT_TRUE(again->HasAnimation("idle"));
    // HasAnimation needs the whole name; a prefix does not match.
    EXPECT_FALSE(again->HasAnimation("idl"));
}

TEST(MotionResource, EveryTruncationIsRefused)
{
    CLogCapture log;
    const std::string bytes = MsprFile::Sample().Encode();
    // Every prefix length from 0 to one byte short of the full file must fail and leave the
    // animation, piece and vertex lists empty.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        CReadMotion motion(bytes.substr(0, length));
        EXPECT_FALSE(motion.Read()) << length << " of " << bytes.size() << " bytes";
        EXPECT_TRUE(motion->m_Animations.empty() && motion->m_Pieces.empty() && motion->m_VertexData.empty());
    }
    EXPECT_TRUE(log.Contains("Motion sprite 'test.mspr' is damaged"));
}

TEST(MotionResource, CountsAndRangesBeyondTheDataAreRefused)
{
    struct Case
    {
        const char* what;
        void (*damage)(MsprFile&);
        const char* logged;
    };
    // Each case damages one field of the sample and gives a fragment of the log line that should
    // follow.
    const Case cases[] = {
        {"animation count", [](MsprFile& f) { f.animationCount = 0x40000000u; }, "more animations"},
        {"frame count", [](MsprFile& f) { f.firstFrameCount = 0xFFFFFFFFu; }, "more frames"},
        {"vertex size", [](MsprFile& f) { f.vertexSize = 0x7FFFFFF0u; }, "more vertex data"},
        {"piece count", [](MsprFile& f) { f.pieceCount = 9; }, "more vertex data or pieces"},
        {"piece offset", [](MsprFile& f) { f.pieces[2].offset = 100; }, "outside the vertex data"},
        {"huge piece offset", [](MsprFile& f) { f.pieces[0].offset = 0xFFFFFFF0u; }, "outside the vertex data"},
        {"index count", [](MsprFile& f) { f.pieces[1].indexCount = 60000; }, "more indices"},
        {"frame pieces", [](MsprFile& f) { f.animations[1].second[1] = MsprFile::Frame(2, 2); }, "pieces that do not exist"},
        {"first piece", [](MsprFile& f) { f.animations[0].second[0] = MsprFile::Frame(0xFFFF, 1); }, "pieces that do not exist"},
        {"version 0", [](MsprFile& f) { f.version = 0; }, "unknown version"},
        {"version 4", [](MsprFile& f) { f.version = 4; }, "unknown version"},
        {"divisor 0", [](MsprFile& f) { f.divisor = 0; }, "zero scale or divisor"},
        {"scale 0", [](MsprFile& f) { f.worldScale = 0.0f; }, "zero scale or divisor"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so a message from an earlier case cannot satisfy this
        // one.
        CLogCapture log;
        MsprFile file = MsprFile::Sample();
        c.damage(file);
        CReadMotion motion(file.Encode());
        EXPECT_FALSE(motion.Read()) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    }
}
} // namespace
