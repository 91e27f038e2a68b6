/*
 * Tests stream serialization through memory and file readers and writers, where one operator<<
 * both writes and reads depending on the stream. Covered are the string length prefix,
 * little-endian layout, short reads, patching by seeking back, the shared-buffer writer, owner
 * notification on delete and the live-stream counter. Record drives both directions through a
 * single Serialize method.
 */
#include "platform/PlatformFile.h"
#include "files/FileReader.h"
#include "files/FileWriter.h"
#include "files/MemoryReader.h"
#include "files/MemoryWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The names the records carry come from the binary's environment.
using StreamTest = ::testing::Test;

// Every simple type in one record, transferred by the same code in both directions.
struct Record
{
    // Nonzero defaults; the reading copy zeroes them first, so a field the reader leaves untouched
    // fails its check.
    char c = 'x';
    unsigned char uc = 200;
    bool b = true;
    short s = -12345;
    unsigned short us = 54321;
    int i = -7;
    unsigned int ui = 0xDEADBEEF;
    float f = 1.5f;
    double d = -2.25;
    long long ll = -(1ll << 40);
    unsigned long long ull = 1ull << 63;
    std::string text = "hello";
    std::string empty;
    CName name;

    void Serialize(IFile& file)
    {
        // Fixed-size fields come to 43 bytes; each string is then a 2-byte length followed by its
        // characters.
        file << c << uc << b << s << us << i << ui << f << d << ll << ull << text << empty << name;
    }
};

class CRecordingOwner : public IFileOwner
{
public:
    // Runs when the writer is deleted, so the bytes and path are copied out before the stream is
    // gone.
    void OnCloseFile(IFile* file) override
    {
        auto* bytes = static_cast<const char*>(file->GetData());
        m_Received.assign(bytes, bytes + file->GetSize());
        m_Path = file->GetPath();
    }
    std::string m_Received;
    std::string m_Path;
};
}

TEST_F(StreamTest, SimpleTypesRoundTripThroughMemory)
{
    Record out;
    out.name = CName("Sprite");
    CMemoryWriter writer;
    EXPECT_TRUE(writer.IsWriter());
    EXPECT_TRUE(writer.IsMemoryBased());
    EXPECT_EQ(writer.GetFlags(), 0x9);
    out.Serialize(writer);
    // 1+1+1+2+2+4+4+4+8+8+8 + (2+5) + 2 + 2
    EXPECT_EQ(writer.GetSize(), 43u + 7u + 2u + 2u);

    CMemoryReader reader(writer.GetData(), writer.GetSize(), false);
    EXPECT_EQ(reader.GetFlags(), 0xA);
    Record in;
    in.c = 0;
    in.uc = 0;
    in.b = false;
    in.s = in.us = 0;
    in.i = 0;
    in.ui = 0;
    in.f = 0;
    in.d = 0;
    in.ll = 0;
    in.ull = 0;
    in.text = "junk";
    in.empty = "junk";
    in.Serialize(reader);
    EXPECT_EQ(in.c, out.c);
    EXPECT_EQ(in.uc, out.uc);
    EXPECT_EQ(in.b, out.b);
    EXPECT_EQ(in.s, out.s);
    EXPECT_EQ(in.us, out.us);
    EXPECT_EQ(in.i, out.i);
    EXPECT_EQ(in.ui, out.ui);
    EXPECT_EQ(in.f, out.f);
    EXPECT_EQ(in.d, out.d);
    EXPECT_EQ(in.ll, out.ll);
    EXPECT_EQ(in.ull, out.ull);
    EXPECT_EQ(in.text, "hello");
    EXPECT_EQ(in.empty, "");
    EXPECT_EQ(in.name, CName("Sprite"));
    // Landing exactly at the end shows that no field read more or fewer bytes than were written.
    EXPECT_EQ(reader.GetOffset(), reader.GetSize());
}

TEST_F(StreamTest, EmptyStringIsTwoZeroBytesAndLittleEndian)
{
    CMemoryWriter writer;
    std::string empty;
    unsigned int value = 0x04030201;
    writer << empty << value;
    ASSERT_EQ(writer.GetSize(), 6u);
    // An empty string is a zero 16-bit length with no characters, and the integer follows lowest
    // byte first.
    const unsigned char expected[] = {0, 0, 1, 2, 3, 4};
    EXPECT_EQ(std::memcmp(writer.GetData(), expected, 6), 0);
}

TEST_F(StreamTest, OverlongStringIsCutNotCorrupting)
{
    std::string big(70000, 'z');
    unsigned int marker = 77;
    CMemoryWriter writer;
    writer << big << marker;
    CMemoryReader reader(writer.GetData(), writer.GetSize(), false);
    std::string back;
    unsigned int markerBack = 0;
    reader << back << markerBack;
    // The 16-bit length caps the text at 65535 characters. The writer wrote only that many, so the
    // marker follows right after.
    EXPECT_EQ(back.size(), 65535u);
    EXPECT_EQ(markerBack, 77u) << "the value after the text must still line up";
}

TEST_F(StreamTest, SharedBufferWriterMovesToHeapWhenFull)
{
    // Starts on the static shared buffer without owning it.
    std::unique_ptr<CMemoryWriter> writer(CMemoryWriter::CreateOnSharedBuffer());
    EXPECT_FALSE(writer->OwnsBuffer());
    EXPECT_EQ(writer->GetData(), CMemoryWriter::GetSharedBuffer());
    std::vector<unsigned char> payload(70000);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = (unsigned char)(i * 31);
    writer->Serialize(payload.data(), 100);
    EXPECT_EQ(writer->GetData(), CMemoryWriter::GetSharedBuffer());
    // The further 69900 bytes make the writer copy to an owned heap buffer. The memcmp over all
    // 70000 shows the first 100 bytes were kept.
    writer->Serialize(payload.data() + 100, 69900);
    EXPECT_TRUE(writer->OwnsBuffer());
    EXPECT_NE(writer->GetData(), CMemoryWriter::GetSharedBuffer());
    ASSERT_EQ(writer->GetSize(), 70000u);
    EXPECT_EQ(std::memcmp(writer->GetData(), payload.data(), 70000), 0);
    writer.reset(); // frees the heap buffer only (ASan would catch a free of the static array)
}

TEST_F(StreamTest, SizePlaceholderIsPatchedInPlace)
{
    // Both writer kinds must support seeking back and rewriting.
    CTempFolder folder("vesk_stream");
    std::string path = folder.Path("patch.bin");
    CPlatformFile platform;
    ASSERT_TRUE(platform.CreateWriter(path.c_str(), false));
    std::unique_ptr<IFile> writers[] = {std::make_unique<CMemoryWriter>(), std::make_unique<CFileWriter>(platform)};
    for (auto& writer : writers)
    {
        unsigned char pad[10] = {};
        writer->Serialize(pad, 10);
        // 10 padding bytes, a 4-byte placeholder at 10, then 30 payload bytes: the patched size is
        // 44 - 10 - 4 = 30, and the stream ends at 44.
        unsigned placeholderAt = writer->GetOffset();
        ASSERT_EQ(placeholderAt, 10u);
        unsigned int size = 0;
        *writer << size;
        unsigned char payload[30];
        std::memset(payload, 0xAB, sizeof(payload));
        writer->Serialize(payload, 30);
        unsigned end = writer->GetOffset();
        size = end - placeholderAt - 4;
        writer->SetPointer(placeholderAt);
        *writer << size;
        // A size still at 44 shows the patch overwrote bytes in place rather than inserting them.
        writer->SetPointer(end);
        EXPECT_EQ(writer->GetOffset(), 44u);
        EXPECT_EQ(writer->GetSize(), 44u);
        EXPECT_EQ(writer->GetVersion(), 0);
    }
    const unsigned char* memory = static_cast<const unsigned char*>(writers[0]->GetData());
    unsigned int patched = 0;
    std::memcpy(&patched, memory + 10, 4);
    EXPECT_EQ(patched, 30u);
    // Released before the same path is opened for reading.
    writers[1].reset();

    CPlatformFile readBack;
    ASSERT_TRUE(readBack.CreateReader(path.c_str()));
    CFileReader reader(readBack);
    EXPECT_EQ(reader.GetFlags(), 0x6);
    EXPECT_EQ(reader.GetSize(), 44u);
    reader.SetPointer(10);
    unsigned int fromFile = 0;
    reader << fromFile;
    EXPECT_EQ(fromFile, 30u);
    std::filesystem::remove(path);
}

TEST_F(StreamTest, ShortReadsReturnRemainderAndZeroFill)
{
    const unsigned char bytes[] = {1, 2, 3};
    CMemoryReader reader(bytes, 3, false);
    unsigned int value = 0xFFFFFFFF;
    // Only 3 of 4 bytes exist, so the read returns 3 and the top byte is zero: 0x00030201. A read
    // at the end returns 0 and zeroes the whole value.
    EXPECT_EQ(reader.Serialize(&value, 4), 3u);
    EXPECT_EQ(value, 0x00030201u);
    EXPECT_EQ(reader.Serialize(&value, 4), 0u);
    EXPECT_EQ(value, 0u);

    // A string whose length claims more than the stream holds keeps what is there.
    const unsigned char truncated[] = {10, 0, 'a', 'b'};
    CMemoryReader shortText(truncated, 4, false);
    std::string text;
    shortText << text;
    EXPECT_EQ(text, "ab");

    // A null buffer with a nonzero size gives an invalid, zero-size reader that reads nothing.
    CMemoryReader nothing(nullptr, 100, false);
    EXPECT_FALSE(nothing.IsValid());
    EXPECT_EQ(nothing.GetSize(), 0u);
    EXPECT_EQ(nothing.Serialize(&value, 4), 0u);
}

TEST_F(StreamTest, OwnerReceivesBytesBeforeWriterCloses)
{
    CRecordingOwner owner;
    auto* writer = new CMemoryWriter;
    writer->SetOwner(&owner);
    writer->SetPath("levels/a.txt");
    std::string text = "payload";
    *writer << text;
    delete writer;
    EXPECT_EQ(owner.m_Path, "levels/a.txt");
    // The length 7 as two little-endian bytes, then the seven characters.
    EXPECT_EQ(owner.m_Received, std::string("\x07\x00payload", 9));
}

TEST_F(StreamTest, LiveStreamCount)
{
    // Each stream, reader or writer, raises the static count when constructed and lowers it in its
    // destructor.
    int before = IFile::s_OpenedFiles;
    {
        CMemoryWriter a;
        CMemoryReader b(nullptr, 0, false);
        EXPECT_EQ(IFile::s_OpenedFiles, before + 2);
    }
    EXPECT_EQ(IFile::s_OpenedFiles, before);
}
