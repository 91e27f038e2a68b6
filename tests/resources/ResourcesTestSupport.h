#pragma once
// Shared by the resource tests: the services (names, log, registry, file manager, resource manager)
// over a private data folder per test, picture makers, and a recording texture device.
#include "files/FileManager.h"
#include "resources/Image.h"
#include "resources/Resource.h"
#include "resources/ResourceManager.h"
#include "resources/TextureDevice.h"
#include "tests/support/RecordingLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ResourcesTest
{
namespace fs = std::filesystem;

// Every device call, by texture.
class CRecordingDevice : public ITextureDevice
{
public:
    struct SUpload
    {
        std::string texture;
        unsigned format = 0;
        unsigned width = 0, height = 0, levels = 0;
        unsigned flags = 0;
        bool uploadedPackMemory = false;
        ColorRGBA firstPixel;
    };
    bool HasDriver() const override { return true; }
    bool Upload(CTexture* texture, Image* image) override;
    void Release(CTexture* texture) override;
    void SetClamping(CTexture* texture, bool clampS, bool clampT) override;

    std::vector<SUpload> m_Uploads;
    std::vector<unsigned> m_Released;
    std::vector<std::string> m_Clamping;
    unsigned m_NextHandle = 1;
};

// Names, log and registry live for the whole binary; each test gets an empty folder as the application
// directory (data in "<root>/data/"), a file manager and a resource manager.
class ResourcesFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& relative) const { return m_Folder.Path(relative); }
    // The data directory as the file manager gives it.
    std::string DataPath(const std::string& relative) const;
    void WriteBytes(const std::string& path, const std::string& bytes) const { m_Folder.Write(path, bytes); }
    std::string ReadBytes(const std::string& path) const { return m_Folder.Read(path); }

    // The binary's log records every line.
    static CRecordingLog& Log();
    bool Logged(const std::string& part) const { return Log().Contains(part); }
    unsigned CountLogged(const std::string& part) const { return unsigned(Log().Count(part)); }
    void ClearLog() { Log().Clear(); }

    // Writes `image` as "<data>/textures/<name>.png".
    void WriteTexturePng(const std::string& name, Image& image);

    CTempFolder m_Folder{"vesk_res"};
    std::unique_ptr<CFileManager> m_Files;
    std::unique_ptr<CResourceManager> m_Resources;

private:
    int m_OpenedFilesAtStart = 0;
};

// A picture whose every pixel differs from its neighbours: channel k of (x, y) is (x * 7 + y * 13 + k * 50).
// Alpha (4 channels) is 255 - x.
std::unique_ptr<Image> MakePattern(unsigned width, unsigned height, unsigned bytesPerPixel);
std::unique_ptr<Image> MakeSolid(unsigned width, unsigned height, const ColorRGBA& color);
ColorRGBA PatternPixel(unsigned x, unsigned y, unsigned bytesPerPixel);
// Bytes of a PNG written by Image::Save into memory (through a temporary file).
std::string EncodePng(Image& image, const std::string& scratchPath);

// Little-endian cooked image header followed by `data`.
std::string CookedBytes(unsigned format, unsigned width, unsigned height, unsigned originalWidth,
                        unsigned originalHeight, unsigned bpp, unsigned mips, unsigned declaredSize,
                        const std::string& data);

// PNG pieces for hand-made files.
std::string PngChunk(const std::string& type, const std::string& data);
std::string PngHeaderData(unsigned width, unsigned height, unsigned depth, unsigned colorType, unsigned interlace = 0);
std::string PngSignature();
// zlib stream of `raw` bytes.
std::string Deflate(const std::string& raw);
} // namespace ResourcesTest

// A resource read through the base binary form plus one number of its own; counts its loads.
class CTestDataResource : public CResource
{
    VESK_DECLARE_CLASS(CTestDataResource, CResource)
public:
    bool OnSerialize(IFile& file) override;
    bool Load() override;
    // Counts, and queues m_QueueOnInit for the next tick.
    void InitializeData() override;

    int m_Value = 0;
    int m_Loads = 0;
    int m_Inits = 0;
    CResource* m_QueueOnInit = nullptr;
};

// Read and written as an XML object document.
class CTestXmlResource : public CResource
{
    VESK_DECLARE_CLASS(CTestXmlResource, CResource)
public:
    void InitClass(CPropertyBuilder& builder);
    bool UseXML() override { return true; }

    int m_Amount = 0;
    std::string m_Label;
};

// Stands for a sound: kept by the scene-wide release while referenced.
class CTestSoundResource : public CTestDataResource
{
    VESK_DECLARE_CLASS(CTestSoundResource, CTestDataResource)
public:
    bool IsKeptWhileReferenced() const override { return true; }
};
