#pragma once
// What every fuzz target runs on: the engine's core start-up (names, a log that writes nothing, errors
// that report instead of trapping, every engine class) made on the first input and kept for the whole
// run, and a private scratch folder for the readers that open a path. libFuzzer may end the process from
// anywhere, so nothing here is torn down.
#include <cstddef>
#include <cstdint>
#include <string>

class CFuzzEnvironment
{
public:
    static CFuzzEnvironment& Get();

    // Writes the input as `relative` below the scratch folder (folders made on the way); its full path.
    std::string WriteScratch(const std::string& relative, const uint8_t* data, size_t size);
    std::string ScratchPath(const std::string& relative) const;
    const std::string& ScratchRoot() const { return m_Root; }

private:
    CFuzzEnvironment();
    std::string m_Root;
};
