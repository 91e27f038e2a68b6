/*
 * Reads the hand cursor textures through the file manager and converts them into RGBA pictures
 * that the host turns into desktop cursors. HandCursorPicturesToHost walks the hand cursors, maps
 * each one to its texture name, reads it with ReadCursorPicture and hands the host only the ones
 * that load.
 */
#include "app/CursorPictures.h"

#include "core/Check.h"
#include "files/FileManager.h"
#include "resources/Image.h"

#include <algorithm>

namespace
{
constexpr unsigned kDrawnWidth = 44;
constexpr unsigned kDrawnHeight = 53;
constexpr int kDrawnHotX = 20;
constexpr int kDrawnHotY = 25;

// Holds only cursors that CursorTextureName names, so the name built into a string below is never
// null.
const EHostCursor kHands[] = {EHostCursor::OpenHand, EHostCursor::Grab, EHostCursor::Point};
} // namespace

const char* CursorTextureName(EHostCursor cursor)
{
    switch (cursor)
    {
    case EHostCursor::OpenHand:
        return "cursor_open";
    case EHostCursor::Grab:
        return "cursor_grab";
    case EHostCursor::Point:
        return "cursor_point";
    default:
        return nullptr;
    }
}

bool ReadCursorPicture(const std::string& texture, HostCursorPicture& picture)
{
    VESK_CHECK_V(GFileManager, false, "Cursor %s: no file manager", texture.c_str());
    const std::string path = GFileManager->GetDataFilePath("textures/%s.png", texture.c_str());
    // The texture layout either way: cooked pictures are always padded and stored bottom row first, and
    // a loose PNG read the same way comes out alike.
    Image image;
    const bool read = image.LoadHeader(path.c_str(), true) && image.LoadData();
    const unsigned width = image.GetOrignalWidth(), height = image.GetOrignalHeight();
    VESK_CHECK_V(read && width && height && (image.GetFormat() == IF_RGB || image.GetFormat() == IF_RGBA), false,
                 "Cursor %s: %s cannot be read as an RGB or RGBA picture; using the system cursor", texture.c_str(),
                 path.c_str());
    // Flipping restores top-row-first order, and the crop cuts the picture back to exactly its
    // original width x height.
    VESK_CHECK_V(image.FlipVertical() && image.Crop(IRect(0, 0, int(width), int(height))), false,
                 "Cursor %s: %s cannot be cut to %u x %u", texture.c_str(), path.c_str(), width, height);

    picture.width = width;
    picture.height = height;
    // The hot spot is scaled from the 44 x 53 drawings; e.g. a 22 x 26 picture gives (20*22/44,
    // 25*26/53) = (10, 12). The 64-bit product keeps large sizes from overflowing, and the clamp
    // keeps the spot inside the picture.
    picture.hotX = std::min(int(uint64_t(kDrawnHotX) * width / kDrawnWidth), int(width) - 1);
    picture.hotY = std::min(int(uint64_t(kDrawnHotY) * height / kDrawnHeight), int(height) - 1);
    picture.rgba.resize(size_t(width) * height * 4);
    unsigned char* out = picture.rgba.data();
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x, out += 4)
        {
            const ColorRGBA c = image.GetPixel(x, y);
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
        }
    return true;
}

unsigned HandCursorPicturesToHost(IHost& host)
{
    unsigned handed = 0;
    for (EHostCursor cursor : kHands)
    {
        HostCursorPicture picture;
        // A texture that cannot be read leaves that cursor to the system and does not stop the
        // others.
        if (!ReadCursorPicture(CursorTextureName(cursor), picture))
            continue;
        host.SetCursorPicture(cursor, picture);
        ++handed;
    }
    return handed;
}
