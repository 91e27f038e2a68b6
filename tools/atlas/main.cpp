// atlas --textures DIR --definitions DIR --name ATLAS [--max-side N] [--extrude N] TEXTURE...: packs the
// pictures DIR/<TEXTURE>.png into the pages DIR/ATLAS.png, DIR/ATLAS_2.png, ... and writes their table to
// the definitions folder as ATLAS.atex. The loose pictures stay: a texture falls back to its own picture
// when its atlas cannot be loaded.
#include "core/Log.h"
#include "resources/AtlasBuilder.h"
#include "resources/Image.h"
#include "tools/common/ToolFiles.h"
#include "tools/common/ToolServices.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The whole text must be a decimal number in [low, high]; empty text or "12x" fails.
bool ParseNumber(const std::string& text, unsigned low, unsigned high, unsigned& value)
{
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || number < long(low) || number > long(high))
        return false;
    value = unsigned(number);
    return true;
}

// Only engine lines mentioning the atlas or PNG are passed on, each given a newline if missing;
// clearing the log keeps them from being printed twice.
void PrintEngineLog()
{
    for (const std::string& line : CToolServices::GetLogLines())
        if (line.find("Atlas:") != std::string::npos || line.find("PNG") != std::string::npos)
            std::fprintf(stderr, "atlas: %s%s", line.c_str(), line.empty() || line.back() != '\n' ? "\n" : "");
    CToolServices::ClearLog();
}
} // namespace

int main(int argc, char** argv)
{
    std::string textures, definitions, name;
    unsigned maxSide = 1024, extrude = 4;
    std::vector<std::string> pictures;
    bool ok = true;
    // Parsing stops at the first bad value; an option with its value missing at the end falls into
    // the "--" branch and fails.
    for (int i = 1; i < argc && ok; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--textures" && hasValue)
            textures = argv[++i];
        else if (arg == "--definitions" && hasValue)
            definitions = argv[++i];
        else if (arg == "--name" && hasValue)
            name = argv[++i];
        else if (arg == "--max-side" && hasValue)
            ok = ParseNumber(argv[++i], 64, Image::MaxSize, maxSide);
        else if (arg == "--extrude" && hasValue)
            ok = ParseNumber(argv[++i], 0, 64, extrude);
        else if (arg.rfind("--", 0) == 0)
            ok = false;
        else
            pictures.push_back(arg);
    }
    // The name becomes the page and table file names, so only lowercase letters, digits and '_'
    // are allowed.
    if (!ok || textures.empty() || definitions.empty() || name.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    {
        std::fprintf(stderr, "usage: atlas --textures DIR --definitions DIR --name ATLAS [--max-side N] "
                             "[--extrude N] TEXTURE...\n");
        return 2;
    }

    CToolServices services;
    CAtlasBuilder builder(maxSide, extrude);
    for (const std::string& picture : pictures)
    {
        const std::string path = textures + "/" + picture + ".png";
        Image image;
        // The first picture that cannot be loaded or placed ends the run before any page is
        // written.
        if (!image.Load(path.c_str()) || !builder.Add(picture, image))
        {
            PrintEngineLog();
            std::fprintf(stderr, "atlas: %s cannot go into %s\n", path.c_str(), name.c_str());
            return 1;
        }
    }
    builder.Build(name);
    PrintEngineLog();

    std::string error;
    for (unsigned i = 0; i < builder.GetNumPages(); ++i)
    {
        const std::string path = textures + "/" + builder.GetPageName(i) + ".png";
        // Each page goes to a temporary file and is renamed over the real one, so a failed save
        // leaves the old page in place.
        const std::string temporary = path + ".tmp.png";
        Image& page = builder.GetPage(i);
        std::error_code ignored;
        // The comma expression performs the rename and then tests the error code it set.
        if (!page.Save(temporary.c_str()) || (fs::rename(temporary, path, ignored), ignored))
        {
            fs::remove(temporary, ignored);
            std::fprintf(stderr, "atlas: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // Pages of an earlier, larger layout would be cooked and shipped for nothing.
    for (unsigned extra = builder.GetNumPages() + 1;; ++extra)
    {
        std::error_code ignored;
        // Removes name_3.png, name_4.png, ... after two pages, stopping at the first number with
        // no file.
        if (!fs::remove(textures + "/" + name + "_" + std::to_string(extra) + ".png", ignored))
            break;
    }
    const std::string table = builder.GetDefinition();
    // The table is written last, after every page is in place.
    if (!ToolFiles::WriteReplacing(definitions + "/" + name + ".atex", table.data(), unsigned(table.size()), error))
    {
        std::fprintf(stderr, "atlas: %s\n", error.c_str());
        return 1;
    }
    // Pictures the builder left out are only mentioned here; the run still succeeds.
    std::printf("atlas: %s: %zu pictures on %u page(s)%s\n", name.c_str(), builder.GetPlaced().size(),
                builder.GetNumPages(), builder.GetLeftOut().empty() ? "" : ", some left on their own");
    return 0;
}
