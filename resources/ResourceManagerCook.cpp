// The resource manager's cooking side: loose data tree in, shipped packs out. Kept apart from the
// play-time code because only the cooker tool runs it.
#include "resources/ResourceManager.h"

#include "core/Check.h"
#include "files/FileManager.h"
#include "files/FilePackLinked.h"
#include "files/FilePackZip.h"
#include "resources/Image.h"

#include <memory>

// Reset to zero by CookData and increased by each CookTexture call that gets past the time check
// with a non-empty image.
uint64_t CResourceManager::s_CookSizeBefore = 0;
uint64_t CResourceManager::s_CookSizeAfter = 0;

namespace
{
// The name written to the cook log for a target pixel format; any format not listed here is logged
// as RGBA8.
const char* FormatName(unsigned format)
{
    switch (format)
    {
    case IF_Grayscale:
        return "GRAYSCALE";
    case IF_RGB:
        return "RGB8";
    case IF_RGBA:
        return "RGBA8";
    case IF_RGB565:
        return "RGB565";
    case IF_RGBA4444:
        return "RGBA4444";
    case IF_PVRTC4RGB:
        return "PVRTC4RGB";
    case IF_PVRTC4RGBA:
        return "PVRTC4RGBA";
    default:
        return "RGBA8";
    }
}

// The separator printed around the size summary of CookData.
const char* const Rule = "================================================";

// Files of `directory` on disk under `prefix` + their relative path; a folder that does not exist adds nothing.
bool PackFolder(CFilePackLinked& pack, const std::string& directory, const char* pattern, const std::string& prefix,
                bool compress, unsigned& count)
{
    // The files are counted before packing only so that WritePack can tell an empty pack; the
    // count grows even when PackPath then fails.
    std::vector<std::string> files;
    CFileManager::FindFilesOnDisk(directory, pattern, files, true);
    count += unsigned(files.size());
    bool ok = pack.PackPath(directory, pattern, prefix, compress);
    if (!ok)
        VeskLog(LOG_General, "Cook: some files of '%s' could not be packed", directory.c_str());
    return ok;
}

// A pack with nothing to hold is still written (an empty directory), so that an old one never survives.
bool WritePack(CFilePackLinked& pack, const std::string& path, unsigned count)
{
    // Close finishes the pack. When that worked but no file was counted, the path is overwritten
    // with four zero bytes. A writer that cannot be created, or a short write, counts as a
    // failure.
    bool ok = pack.Close();
    if (ok && count == 0)
    {
        std::unique_ptr<IFile> file(GFileManager->CreateFileWriter(path));
        unsigned char empty[4] = {};
        ok = file && file->Serialize(empty, 4) == 4;
    }
    if (!ok)
        VeskLog(LOG_General, "Cook: pack '%s' could not be written", path.c_str());
    return ok;
}
} // namespace

bool CResourceManager::CookTexture(const std::string& source, const std::string& destination)
{
    // Returns false when the destination is at least as new as the source. With no file manager
    // there is no comparison, and the texture is always cooked.
    if (GFileManager && GFileManager->CompareFilesTime(source.c_str(), destination.c_str()) <= 0)
        return false;

    VeskLog(LOG_General, "Procesing image: %s", source.c_str());
    const CookerHint* hint = nullptr;
    // Every hint whose non-empty name occurs in the source path matches, and the last match in the
    // list wins. An empty name is skipped because find would match it at position 0 in any path.
    for (const CookerHint& candidate : m_CookerHints)
        if (!candidate.name.empty() && source.find(candidate.name) != std::string::npos)
        {
            VeskLog(LOG_General, " -found hints: %s", candidate.name.c_str());
            hint = &candidate;
        }

    // Saved and restored around the load, so a caller that is already in cooking mode stays in it.
    const bool wasCooking = Image::s_CookingMode;
    Image::s_CookingMode = true; // the texture pack must never stand in for the source
    Image image;
    if (image.LoadHeader(source.c_str(), false))
        image.LoadData();

    if (!image.IsEmpty())
    {
        // Opacity is judged on the picture itself: the padding added next is transparent and would
        // otherwise keep the alpha channel of every picture that is not already a power of two.
        bool opaque = image.GetFormat() == IF_RGBA;
        // Reads every fourth byte from offset 3, the alpha of each RGBA pixel: a 2x1 picture has 8
        // bytes, so bytes 3 and 7 are checked. One alpha below 250 keeps the channel, and an image
        // of any other format is not treated as opaque here.
        for (unsigned i = 3; opaque && i < image.GetDataSize(); i += 4)
            opaque = image.GetData()[i] >= 250;
        // PVRTC targets ask MakePowOf2 for a square canvas; any other hint, or no hint, does not.
        const bool square = hint && (hint->format == IF_PVRTC4RGB || hint->format == IF_PVRTC4RGBA);
        const unsigned width = image.GetWidth(), height = image.GetHeight();
        image.MakePowOf2(square, false);
        if (image.GetWidth() != width || image.GetHeight() != height)
            VeskLog(LOG_General, " -changed canvas size: %dx%d -> %dx%d", int(width), int(height),
                    int(image.GetWidth()), int(image.GetHeight()));
        VeskLog(LOG_General, " -original data size: %d", int(image.GetDataSize()));
        s_CookSizeBefore += image.GetDataSize();

        // RemoveAlphaChannel runs only for a picture found opaque, and the log line appears only
        // when it returns true.
        if (opaque && image.RemoveAlphaChannel(true))
            VeskLog(LOG_General, " -alpha channel has been removed - image is opaque");
        image.FlipVertical();

        // A hint asking for mipmaps calls GenerateMipMaps(0). Otherwise GenerateMipMaps(1) runs
        // only for the universal device class, and other classes add no mipmaps here.
        if (hint && hint->mipmaps)
            image.GenerateMipMaps(0);
        else if (m_DeviceClass == "universal")
            image.GenerateMipMaps(1);
        VeskLog(LOG_General, " -generated %d mipmaps", int(image.GetMipMapCount()));

        // A hint's format wins unless it is 10, which keeps the image's own format. With no such
        // hint, Convert is called with the image's current format, unless that is 10.
        unsigned format = hint && hint->format != 10 ? hint->format : image.GetFormat();
        if (format != 10)
        {
            // The pc class gets no PVRTC: it falls back to RGB8 or RGBA8, keeping the same
            // channels.
            if (m_DeviceClass == "pc" && format == IF_PVRTC4RGB)
                format = IF_RGB;
            else if (m_DeviceClass == "pc" && format == IF_PVRTC4RGBA)
                format = IF_RGBA;
            image.Convert(format);
            VeskLog(LOG_General, " -converted to %s", FormatName(format));
        }
    }
    // Restored before saving, whichever branch ran.
    Image::s_CookingMode = wasCooking;

    // The image is saved even when empty. An unreadable source therefore still leaves a
    // destination newer than itself, and it is skipped until the source changes.
    const bool saved = image.Save(destination.c_str());
    if (!saved)
        VeskLog(LOG_General, "Cook: '%s' could not be written", destination.c_str());
    // Only non-empty images add to the cooked size.
    s_CookSizeAfter += image.IsEmpty() ? 0 : image.GetDataSize();
    return saved;
}

bool CResourceManager::CookData()
{
    // Returns false at once when there is no file manager.
    VESK_CHECK_V(GFileManager, false, "Cook: no file manager");
    // Unregistered before any pack file below is rewritten.
    GFileManager->UnregisterPacks();
    s_CookSizeBefore = 0;
    s_CookSizeAfter = 0;

    // For device class pc, intermediates go to tmp_pc/ and packs to data_pc/.
    const std::string temporary = "tmp_" + m_DeviceClass + "/";
    const std::string output = "data_" + m_DeviceClass + "/";
    GFileManager->CreatePath(temporary + "textures/");
    GFileManager->CreatePath(output);

    std::vector<std::string> textures;
    CFileManager::FindFilesOnDisk("data/textures", "*.png", textures, true);
    for (unsigned i = 0; i < textures.size(); ++i)
    {
        const std::string& source = textures[i];
        if (m_CookProgress)
            m_CookProgress(i, unsigned(textures.size()), source);
        // For a found path data/textures/ui/bg.png, dropping the first five characters and
        // swapping the three-letter extension gives tmp_pc/textures/ui/bg.ilz. The folder up to
        // the last slash is created before cooking.
        std::string destination = temporary + source.substr(5);
        destination.replace(destination.size() - 3, 3, "ilz");
        const size_t slash = destination.rfind('/');
        GFileManager->CreatePath(destination.substr(0, slash + 1));
        // The result is ignored: an unchanged texture returns false and keeps its earlier .ilz,
        // which still goes into the pack.
        CookTexture(source, destination);
    }
    // A last call with the index equal to the count and an empty path marks the end.
    if (m_CookProgress)
        m_CookProgress(unsigned(textures.size()), unsigned(textures.size()), std::string());

    VeskLog(LOG_General, "%s", Rule);
    VeskLog(LOG_General, "SUMMARY:");
    VeskLog(LOG_General, "OriginalDataSizeInMemory: %d", int(s_CookSizeBefore));
    VeskLog(LOG_General, "ProcessedDataSizeInMemory: %d", int(s_CookSizeAfter));
    VeskLog(LOG_General, "%s", Rule);

    // Each step is written as step && ok, so it still runs after an earlier failure, while any
    // failure keeps ok false.
    bool ok = true;
    {
        const std::string path = temporary + "textures.pack";
        CFilePackLinked pack;
        unsigned count = 0;
        ok = pack.New(path) && ok;
        // LZ4 entries: the padding and flat areas of cooked pictures shrink to little, and the engine
        // reads a compressed entry through a buffer of its own instead of the mapping.
        ok = PackFolder(pack, temporary + "textures", "*.ilz", "", true, count) && ok;
        ok = WritePack(pack, path, count) && ok;
        // Built under the intermediate folder and then copied to the output folder; a failed copy
        // fails the cook.
        if (!GFileManager->CopyFileA(path, output + "textures.pack", true))
        {
            VeskLog(LOG_General, "Cook: '%s' could not be copied to '%s'", path.c_str(), output.c_str());
            ok = false;
        }
    }

    const std::string scenes = temporary + "scenes";
    // Emptied first, so the unpacked files of archives that no longer exist do not reach
    // data.pack.
    GFileManager->DeleteFolder(scenes, true);
    GFileManager->CreatePath(scenes + "/");
    std::vector<std::string> archives;
    CFileManager::FindFilesOnDisk("data/scenes", "*.zip", archives, false);
    for (const std::string& archive : archives)
    {
        // data/scenes/level1.zip gives the base level1 and the folder tmp_pc/scenes/level1/. The
        // four characters removed are .zip, which the search pattern guarantees.
        std::string base = archive.substr(archive.rfind('/') + 1);
        base.resize(base.size() - 4);
        const std::string folder = scenes + "/" + base + "/";
        GFileManager->CreatePath(folder);
        CFilePackZip zip;
        // A failed open or a partial unpack only logs; neither sets ok to false.
        if (!zip.Open(archive))
        {
            VeskLog(LOG_General, "Cook: scene archive '%s' cannot be opened; skipped", archive.c_str());
            continue;
        }
        if (!zip.Unpack(folder, true))
            VeskLog(LOG_General, "Cook: scene archive '%s' was not fully unpacked", archive.c_str());
        zip.Close();
    }

    {
        const std::string path = output + "data.pack";
        CFilePackLinked pack;
        unsigned count = 0;
        ok = pack.New(path) && ok;
        ok = PackFolder(pack, "data/templates", "*", "data/templates/", true, count) && ok;
        // With this prefix, the unpacked files of level1.zip are named data/scenes/level1/... in
        // the pack.
        ok = PackFolder(pack, scenes, "*", "data/scenes/", true, count) && ok;
        // Compiled tile maps sit beside the scene archives and are read by name like any data file.
        ok = PackFolder(pack, "data/scenes", "*.gmap", "data/scenes/", true, count) && ok;
        ok = PackFolder(pack, "data/definitions", "*", "data/definitions/", true, count) && ok;
        ok = PackFolder(pack, "data/particles", "*", "data/particles/", true, count) && ok;
        // The face files too, so that the packs alone start the game.
        ok = PackFolder(pack, "data/fonts", "*", "data/fonts/", true, count) && ok;
        // Sounds are stored without compression, and so is music below.
        ok = PackFolder(pack, "data/sounds", "*", "data/sounds/", false, count) && ok;
        ok = WritePack(pack, path, count) && ok;
    }
    {
        const std::string path = output + "music.pack";
        CFilePackLinked pack;
        unsigned count = 0;
        ok = pack.New(path) && ok;
        ok = PackFolder(pack, "data/music", "*.ogg", "data/music/", false, count) && ok;
        ok = WritePack(pack, path, count) && ok;
    }

    VeskLog(LOG_General, "==================== COOK COMPLETED ====================");
    return ok;
}
