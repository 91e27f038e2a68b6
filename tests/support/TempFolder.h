#pragma once
// A private, empty folder for a test or a benchmark: made under the system's temp folder with a name no
// other process can hold at the same time (tests run in parallel, and other people's runs share the
// machine), removed with everything in it when the object goes.
#include <filesystem>
#include <string>

class CTempFolder
{
public:
    // The folder's name starts with `prefix`, so that a leftover tells who made it.
    explicit CTempFolder(const std::string& prefix = "skeinly");
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::filesystem::path& Root() const { return m_Root; }
    // A path below the folder; an absolute path is taken as it is.
    std::string Path(const std::string& relative) const;
    // Writes the file whole, making the folders on its way.
    void Write(const std::string& relative, const std::string& bytes) const;
    // The file's bytes; empty when it cannot be read.
    std::string Read(const std::string& relative) const;

    // The folder is the working directory until the object goes, so that relative lookups (data,
    // screenshots, loose files tried before packs) stay inside it.
    void MakeWorkingDirectory();

private:
    std::filesystem::path m_Root;
    std::filesystem::path m_SavedWorkingDirectory;
};
