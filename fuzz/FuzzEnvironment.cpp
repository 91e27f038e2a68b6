#include "fuzz/FuzzEnvironment.h"

#include "reflection/EngineCore.h"
#include "tests/support/CoreTestServices.h"
#include "tests/support/TempFolder.h"
#include "tools/common/ToolRegistration.h"

#include <filesystem>
#include <fstream>

CFuzzEnvironment& CFuzzEnvironment::Get()
{
    static CFuzzEnvironment* s_Environment = new CFuzzEnvironment;
    return *s_Environment;
}

CFuzzEnvironment::CFuzzEnvironment()
{
    // Every engine class, as the game and the tools register them, so that documents can name any.
    static CEngineCore* s_Core = new CEngineCore(CoreTestOptions(nullptr, &RegisterToolClasses));
    (void)s_Core;
    static CTempFolder* s_Folder = new CTempFolder("skeinly_fuzz");
    m_Root = s_Folder->Root().string();
}

std::string CFuzzEnvironment::ScratchPath(const std::string& relative) const
{
    return (std::filesystem::path(m_Root) / relative).string();
}

std::string CFuzzEnvironment::WriteScratch(const std::string& relative, const uint8_t* data, size_t size)
{
    const std::filesystem::path path = std::filesystem::path(m_Root) / relative;
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path.string();
}

// Before the first input, so that what the start-up allocates is never taken for an input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzEnvironment::Get();
    return 0;
}
