#pragma once
// One body for the archive targets: open the input as a pack, list it, read every entry whole, unpack
// it into a scratch folder (names that would leave it must be refused), close.
#include "fuzz/FuzzEnvironment.h"

#include "files/FilePack.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

template <class Pack>
int FuzzPack(const uint8_t* data, size_t size, const char* fileName)
{
    CFuzzEnvironment& environment = CFuzzEnvironment::Get();
    const std::string path = environment.WriteScratch(fileName, data, size);
    {
        Pack pack;
        if (pack.Open(path))
        {
            std::vector<std::string> names;
            pack.FindFiles("", "*", names, true);
            std::vector<char> buffer;
            for (const std::string& name : names)
            {
                std::unique_ptr<IFile> reader(pack.CreateFileReader(name));
                if (!reader)
                    continue;
                buffer.resize(reader->GetSize() + 1);
                reader->Serialize(buffer.data(), reader->GetSize());
            }
            const std::string target = environment.ScratchPath("unpacked");
            pack.Unpack(target, false);
            std::error_code code;
            std::filesystem::remove_all(target, code);
            pack.Close();
        }
    }
    return 0;
}
