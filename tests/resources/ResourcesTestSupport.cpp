/*
 * Shared support for the resource tests. A global gtest environment starts the recording core
 * services once for the binary, and the fixture reaches their log through s_Log. Each test's SetUp
 * makes a data folder the working directory, resets the frame counter, texture device and Image
 * statics, and creates fresh file and resource managers published through the globals. TearDown
 * undoes these steps, resource manager first, and checks that no file stream was left open. The
 * file also holds the recording texture device, picture makers, byte builders for cooked images
 * and PNG pieces, and the three test resource classes.
 */
#include "ResourcesTestSupport.h"

#include "files/File.h"
#include "resources/FrameCounter.h"
#include "resources/Texture.h"
#include "tests/support/CoreTestServices.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ResourcesTest
{
namespace
{
// Set by the environment's SetUp and cleared by its TearDown; Log dereferences it, so it is valid
// only while the environment is up.
CRecordingLog* s_Log = nullptr;

class CResourcesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { s_Log = &StartRecordingCoreTestServices(); }
    void TearDown() override
    {
        StopCoreTestServices();
        s_Log = nullptr;
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CResourcesEnvironment);

// Writes the value low byte first. For example, 0x1234 with 2 bytes gives 34 12; higher bytes are
// dropped.
void AppendLE(std::string& out, unsigned value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// Writes the value high byte first, the order PNG uses for chunk lengths, CRCs and header fields.
void AppendBE32(std::string& out, unsigned value)
{
    for (int i = 3; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Fixture

CRecordingLog& ResourcesFixture::Log()
{
    return *s_Log;
}

void ResourcesFixture::SetUp()
{
    std::filesystem::create_directories(m_Folder.Root() / "data");
    m_Folder.MakeWorkingDirectory();
    // The current open-stream count is snapshotted so TearDown checks only the streams this test
    // opened.
    m_OpenedFilesAtStart = IFile::s_OpenedFiles;

    GFrameNr = 0;
    InstallTextureDevice(nullptr);
    Image::s_CookingMode = false;
    Image::s_ResampleFilter = RSF_Lanczos3;
    Image::CloseTexturePack();
    // The file manager is built after the working directory is set, over "data" under the folder
    // root.
    m_Files = std::make_unique<CFileManager>("data", m_Folder.Root().string());
    GFileManager = m_Files.get();
    m_Resources = std::make_unique<CResourceManager>();
    GResourceManager = m_Resources.get();
    ClearLog();
}

void ResourcesFixture::TearDown()
{
    // The resource manager goes first, before the texture pack and file manager are torn down.
    m_Resources.reset();
    GResourceManager = nullptr;
    Image::CloseTexturePack();
    Image::s_CookingMode = false;
    m_Files.reset();
    GFileManager = nullptr;
    InstallTextureDevice(nullptr);
    // Destroyed objects are cleared before the open-stream count is compared.
    CObject::ReleaseDestroyedObjects();
    EXPECT_EQ(IFile::s_OpenedFiles, m_OpenedFilesAtStart) << "every stream was closed";
}

std::string ResourcesFixture::DataPath(const std::string& relative) const
{
    // The relative path is appended to the data directory as is, with no separator added.
    return m_Files->GetDataDirectory() + relative;
}

void ResourcesFixture::WriteTexturePng(const std::string& name, Image& image)
{
    // Parent folders are created because names may contain subfolders, such as "food/acorn".
    std::filesystem::create_directories(std::filesystem::path(DataPath("textures/" + name + ".png")).parent_path());
    ASSERT_TRUE(image.Save(DataPath("textures/" + name + ".png").c_str())) << name;
}

// ---------------------------------------------------------------------------------------------------
// Device

bool CRecordingDevice::Upload(CTexture* texture, Image* image)
{
    SUpload upload;
    upload.texture = texture->GetLoadKey();
    upload.format = image->GetFormat();
    upload.width = image->GetWidth();
    upload.height = image->GetHeight();
    upload.levels = image->GetNumLevels();
    upload.flags = texture->GetLoadFlags();
    // True when the image does not own its pixels, as with images read from the texture pack.
    upload.uploadedPackMemory = !image->OwnsData();
    // Rows are bottom-up: the picture's top-left is in the last row.
    upload.firstPixel = image->GetPixel(0, image->GetHeight() - 1);
    m_Uploads.push_back(upload);
    // Handles start at 1, so 0 means no driver texture; the first upload gets handle 1.
    texture->SetHandle(m_NextHandle++);
    texture->SetFormat(image->GetFormat());
    return true;
}

void CRecordingDevice::Release(CTexture* texture)
{
    // The handle is recorded before it is zeroed, so m_Released lists the driver handles given
    // back.
    m_Released.push_back(texture->GetHandle());
    texture->SetHandle(0);
}

void CRecordingDevice::SetClamping(CTexture* texture, bool clampS, bool clampT)
{
    // Uppercase marks a clamped axis and lowercase a repeating one, so clampS only gives "rope
    // St".
    m_Clamping.push_back(texture->GetLoadKey() + (clampS ? " S" : " s") + (clampT ? "T" : "t"));
}

// ---------------------------------------------------------------------------------------------------
// Pictures and bytes

ColorRGBA PatternPixel(unsigned x, unsigned y, unsigned bytesPerPixel)
{
    // Channel k of (x, y) is (7x + 13y + 50k) mod 256, so pixel (1, 0) has channels 7, 57 and 107.
    auto channel = [&](unsigned k) { return uint8_t((x * 7 + y * 13 + k * 50) & 0xFF); };
    // One-byte pictures repeat the single channel in all four components.
    if (bytesPerPixel == 1)
        return {channel(0), channel(0), channel(0), channel(0)};
    // With four bytes per pixel, alpha is 255 - x, so x = 3 gives 252; otherwise alpha is 255.
    return {channel(0), channel(1), channel(2), uint8_t(bytesPerPixel == 4 ? 255 - (x & 0xFF) : 255)};
}

std::unique_ptr<Image> MakePattern(unsigned width, unsigned height, unsigned bytesPerPixel)
{
    auto image = std::make_unique<Image>();
    EXPECT_TRUE(image->Create(width, height, bytesPerPixel));
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            image->SetPixel(x, y, PatternPixel(x, y, bytesPerPixel));
    return image;
}

std::unique_ptr<Image> MakeSolid(unsigned width, unsigned height, const ColorRGBA& color)
{
    auto image = std::make_unique<Image>();
    EXPECT_TRUE(image->Create(width, height, 4));
    image->Clear(Color(color));
    return image;
}

std::string EncodePng(Image& image, const std::string& scratchPath)
{
    // Image::Save writes only to files, so the PNG goes to the scratch path and is read back whole
    // in binary mode.
    EXPECT_TRUE(image.Save(scratchPath.c_str()));
    std::ifstream in(scratchPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string CookedBytes(unsigned format, unsigned width, unsigned height, unsigned originalWidth,
                        unsigned originalHeight, unsigned bpp, unsigned mips, unsigned declaredSize,
                        const std::string& data)
{
    std::string out;
    // The header is 15 bytes: format 1, width 2, height 2, original width 2, original height 2,
    // bpp 1, mips 1 and declared size 4. declaredSize is separate from data, so a test can claim a
    // size the data doesn't have.
    AppendLE(out, format, 1);
    AppendLE(out, width, 2);
    AppendLE(out, height, 2);
    AppendLE(out, originalWidth, 2);
    AppendLE(out, originalHeight, 2);
    AppendLE(out, bpp, 1);
    AppendLE(out, mips, 1);
    AppendLE(out, declaredSize, 4);
    return out + data;
}

std::string PngSignature()
{
    return std::string("\x89PNG\r\n\x1a\n", 8);
}

std::string PngChunk(const std::string& type, const std::string& data)
{
    std::string out;
    // A chunk is the data length (the type not included), then type and data, then a CRC-32 over
    // type and data.
    AppendBE32(out, unsigned(data.size()));
    std::string body = type + data;
    out += body;
    AppendBE32(out, unsigned(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return out;
}

std::string PngHeaderData(unsigned width, unsigned height, unsigned depth, unsigned colorType, unsigned interlace)
{
    std::string out;
    AppendBE32(out, width);
    AppendBE32(out, height);
    out += char(depth);
    out += char(colorType);
    // Compression method and filter method are both 0, the only values PNG defines.
    out += '\0';
    out += '\0';
    out += char(interlace);
    return out;
}

std::string Deflate(const std::string& raw)
{
    // compressBound gives the worst-case size; the buffer is cut back to the length compress2
    // reports, at level 9.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    out.resize(size);
    return out;
}
} // namespace ResourcesTest

// ---------------------------------------------------------------------------------------------------
// Test resources

VESK_IMPLEMENT_CLASS(CTestDataResource, 0)

bool CTestDataResource::OnSerialize(IFile& file)
{
    // The base header is read or written first, then the four value bytes; fewer than 4 bytes
    // makes the whole call fail.
    return CResource::OnSerialize(file) && file.Serialize(&m_Value, 4) == 4;
}

bool CTestDataResource::Load()
{
    // Counts every load attempt, failed ones included, before the base load runs.
    ++m_Loads;
    return CResource::Load();
}

void CTestDataResource::InitializeData()
{
    ++m_Inits;
    // The queued resource is added during initialisation, so the manager holds it until the next
    // tick.
    if (m_QueueOnInit)
        GResourceManager->AddResourceToInitialize(m_QueueOnInit);
}

VESK_IMPLEMENT_CLASS(CTestXmlResource, 0)

void CTestXmlResource::InitClass(CPropertyBuilder& builder)
{
    // Amount and Label are registered as editable properties; they are what the XML document
    // stores and reads back.
    VESK_PROPERTY(builder, Amount, IProperty::PF_Editable);
    VESK_PROPERTY(builder, Label, IProperty::PF_Editable);
}

VESK_IMPLEMENT_CLASS(CTestSoundResource, 0)
