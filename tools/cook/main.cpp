// cook [--root DIR] [--class NAME] [--depfile FILE --target PATH]: cooks the data tree below DIR
// (default: the working directory) into DIR/data_<class>/ (class "pc" unless given). The log goes to
// DIR/tmp_<class>/cook.log; on a terminal a progress line shows the texture being cooked. The depfile
// names every file and folder of the data tree, so the build cooks again only when one of them changes.
#include "core/Log.h"
#include "files/FileManager.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "tools/common/ToolServices.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string EscapeDepPath(const std::string& path)
{
    std::string out;
    for (char c : path)
    {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

bool WriteDepfile(const std::string& depfile, const std::string& target, const fs::path& data)
{
    std::ofstream out(depfile, std::ios::trunc);
    out << EscapeDepPath(target) << ":";
    std::error_code error;
    // Folders count too: a file added or removed changes its folder's time. The packs copied to the
    // top of the data folder for the game (and so that folder itself) are outputs, not inputs.
    for (auto it = fs::recursive_directory_iterator(data, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        if (it.depth() == 0 && it->path().extension() == ".pack")
            continue;
        out << " \\\n  " << EscapeDepPath(fs::absolute(it->path()).string());
    }
    out << "\n";
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    std::string root = ".", deviceClass = "pc", depfile, target;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        bool ok = false;
        if (arg == "--root")
            ok = value(root);
        else if (arg == "--class")
            ok = value(deviceClass) && !deviceClass.empty() &&
                 deviceClass.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
        else if (arg == "--depfile")
            ok = value(depfile);
        else if (arg == "--target")
            ok = value(target);
        if (!ok)
        {
            std::fprintf(stderr, "usage: cook [--root DIR] [--class NAME] [--depfile FILE --target PATH]\n");
            return 2;
        }
    }
    std::error_code error;
    fs::current_path(root, error);
    if (error || !fs::is_directory("data"))
    {
        std::fprintf(stderr, "cook: '%s' has no data folder\n", root.c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    {
        CToolServices services;
        GFileManager = new CFileManager("data", fs::current_path().string());
        GResourceManager = new CResourceManager;
        GResourceManager->SetDeviceClass(deviceClass);
        const bool terminal = isatty(STDERR_FILENO);
        GResourceManager->SetCookProgress([terminal](unsigned index, unsigned count, const std::string& source) {
            if (!terminal)
                return;
            if (source.empty())
                std::fprintf(stderr, "\r\033[Kcook: %u textures checked\n", count);
            else
                std::fprintf(stderr, "\r\033[Kcook: [%u/%u] %s", index + 1, count, source.c_str());
        });
        ok = GResourceManager->CookData();
        delete GResourceManager;
        GResourceManager = nullptr;
        delete GFileManager;
        GFileManager = nullptr;

        const std::string logPath = "tmp_" + deviceClass + "/cook.log";
        std::ofstream log(logPath, std::ios::trunc);
        for (const std::string& line : CToolServices::GetLogLines())
        {
            log << line;
            if (line.empty() || line.back() != '\n')
                log << '\n';
        }
        if (!ok)
            for (const std::string& line : CToolServices::GetLogLines())
                if (line.find("Cook:") != std::string::npos)
                    std::fprintf(stderr, "%s%s", line.c_str(), line.empty() || line.back() != '\n' ? "\n" : "");
    }
    if (!depfile.empty() && !WriteDepfile(depfile, target, "data"))
    {
        std::fprintf(stderr, "cook: cannot write %s\n", depfile.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("cook: data_%s/ written in %.2f s%s\n", deviceClass.c_str(), seconds, ok ? "" : " (with errors)");
    return ok ? 0 : 1;
}
