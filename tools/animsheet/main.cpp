// animsheet <data folder> <output folder> [--zoom <factor>] <motion> ...: draws every animation of each
// baked motion sprite as a strip of four evenly spaced frames, at the size the game shows it, into
// <output folder>/<motion>_<nn>_<animation>.png (the animal_sheet target lays them out with labels).
#include "drawables/MotionResource.h"
#include "files/MemoryReader.h"
#include "resources/Image.h"
#include "tools/animsheet/MotionRasterizer.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Frames are picked evenly: an animation of 10 frames shows frames 0, 2, 5 and 7 (k × 10 / 4).
constexpr unsigned kFramesShown = 4;
// A motion sprite of "Size" 0.008 on the 1024 x 768 reference screen (51.2 pixels per world unit).
constexpr float kSpriteSize = 0.008f;
constexpr float kPixelsPerUnit = 51.2f;

bool DrawMotion(const std::string& data, const std::string& out, const std::string& name, float zoom)
{
    std::string bytes;
    if (!ToolFiles::ReadText(data + "/definitions/" + name + ".mspr", bytes))
    {
        std::fprintf(stderr, "animsheet: %s/definitions/%s.mspr cannot be read\n", data.c_str(), name.c_str());
        return false;
    }
    // From here on every path reaches the Release at the end, failed loads included.
    CMotionResource* motion = CObject::CreateObject<CMotionResource>();
    motion->SetLoadKey(name);
    CMemoryReader reader(bytes.data(), unsigned(bytes.size()), false);
    Image atlas;
    // drawn doubles as the status: a damaged file or an unreadable atlas leaves it false, which
    // skips the animation loop.
    bool drawn = motion->OnSerialize(reader);
    if (!drawn)
        std::fprintf(stderr, "animsheet: %s.mspr is damaged\n", name.c_str());
    else if (!atlas.Load((data + "/textures/" + motion->m_TextureName + ".png").c_str()))
    {
        std::fprintf(stderr, "animsheet: the atlas of %s (%s.png) cannot be read\n", name.c_str(),
                     motion->m_TextureName.c_str());
        drawn = false;
    }
    // Pixels per motion unit: sprite size times reference pixels per world unit, divided by the
    // motion's world scale, times the zoom.
    const float scale = kSpriteSize * kPixelsPerUnit / motion->m_WorldScale * zoom;
    const unsigned margin = 6;
    // Each cell fits the motion's box at this scale plus a margin on both sides.
    const unsigned cellWidth = unsigned(std::ceil(motion->m_Width * scale)) + 2 * margin;
    const unsigned cellHeight = unsigned(std::ceil(motion->m_Height * scale)) + 2 * margin;
    CMotionRasterizer rasterizer(*motion, atlas);
    for (unsigned a = 0; drawn && a < motion->m_Animations.size(); ++a)
    {
        Image strip;
        strip.Create(cellWidth * kFramesShown, cellHeight, 4);
        // A light sky, like the middle of a level background, with the motion's box marked.
        for (unsigned y = 0; y < strip.GetHeight(); ++y)
            for (unsigned x = 0; x < strip.GetWidth(); ++x)
            {
                const unsigned cx = x % cellWidth;
                // The outline sits one pixel outside the box: with a margin of 6 it runs along
                // column 5 and column cellWidth - 6 of each cell, and rows 5 and cellHeight - 6.
                const bool frame = (cx == margin - 1 || cx == cellWidth - margin || y == margin - 1 ||
                                    y == cellHeight - margin) &&
                                   cx >= margin - 1 && cx <= cellWidth - margin && y >= margin - 1 && y <= cellHeight - margin;
                strip.SetPixel(x, y, frame ? ColorRGBA(150, 180, 200) : ColorRGBA(214, 236, 242));
            }
        const unsigned frames = unsigned(motion->m_Animations[a].m_Frames.size());
        for (unsigned k = 0; k < kFramesShown; ++k)
            rasterizer.Draw(a, k * frames / kFramesShown, float(k * cellWidth + margin), float(margin), scale, strip);
        char file[32];
        // The two-digit index (for example "_03_") keeps the files of a motion in animation order.
        std::snprintf(file, sizeof(file), "_%02u_", a);
        const std::string path = out + "/" + name + file + motion->m_Animations[a].m_Name + ".png";
        // A failed save also ends this motion's loop, since the loop checks drawn.
        if (!strip.Save(path.c_str()))
        {
            std::fprintf(stderr, "animsheet: %s cannot be written\n", path.c_str());
            drawn = false;
        }
    }
    motion->Release();
    return drawn;
}
} // namespace

int main(int argc, char** argv)
{
    // At least a data folder, an output folder and one more argument are needed.
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: animsheet <data folder> <output folder> [--zoom <factor>] <motion> ...\n");
        return 2;
    }
    CToolServices services;
    const std::string data = argv[1], out = argv[2];
    std::error_code error;
    // A failure here is not reported; it shows up later as strips that cannot be saved.
    std::filesystem::create_directories(out, error);
    float zoom = 1.0f;
    bool ok = true;
    for (int i = 3; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // The zoom applies only to motions named after it; a trailing --zoom with no value is
        // drawn as a motion of that name.
        if (arg == "--zoom" && i + 1 < argc)
        {
            zoom = float(std::atof(argv[++i]));
            // The negated test also rejects NaN, and a word that is not a number reads as 0 and is
            // rejected too.
            if (!(zoom > 0.0f && zoom <= 16.0f))
            {
                std::fprintf(stderr, "animsheet: --zoom takes a factor above 0 and up to 16\n");
                return 2;
            }
            continue;
        }
        // DrawMotion comes first so every motion is still drawn after one has failed.
        ok = DrawMotion(data, out, arg, zoom) && ok;
    }
    return ok ? 0 : 1;
}
