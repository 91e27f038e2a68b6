/*
 * Registers a global environment that starts the core services before the first test and stops
 * them after the last one. It also implements the fixture's setup, teardown and stream helpers.
 * SetUp makes the test folder the working directory, points XDG_DATA_HOME into it and records the
 * live-stream count. TearDown compares that count and restores the variable.
 */
#include "FilesTestSupport.h"

#include "tests/support/CoreTestServices.h"

#include <cstdlib>

namespace FilesTest
{
namespace
{
class CFilesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        EngineCoreOptions options = CoreTestOptions();
        options.platform = true;
        options.typeRegistry = false;
        StartCoreTestServices(options);
    }
    void TearDown() override { StopCoreTestServices(); }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CFilesEnvironment);
} // namespace

void FilesFixture::SetUp()
{
    m_Folder.MakeWorkingDirectory();
    // The value is copied before setenv changes the variable, because the getenv pointer need not
    // stay valid after that.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    m_HadDataHome = dataHome != nullptr;
    if (dataHome)
        m_SavedDataHome = dataHome;
    ::setenv("XDG_DATA_HOME", Path("home").c_str(), 1);
    m_OpenedFilesAtStart = IFile::s_OpenedFiles;
}

void FilesFixture::TearDown()
{
    EXPECT_EQ(IFile::s_OpenedFiles, m_OpenedFilesAtStart) << "every stream handed out was deleted";
    if (m_HadDataHome)
        ::setenv("XDG_DATA_HOME", m_SavedDataHome.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

std::string FilesFixture::ReadAndDelete(IFile* file)
{
    if (!file)
        return "<null>";
    // Sized by GetSize and read from offset 0, so the result is the whole stream whatever the
    // pointer was; a short read trims it.
    std::string bytes(file->GetSize(), '\0');
    file->SetPointer(0);
    unsigned got = bytes.empty() ? 0 : file->Serialize(bytes.data(), unsigned(bytes.size()));
    bytes.resize(got);
    delete file;
    return bytes;
}

void FilesFixture::WriteAndDelete(IFile* file, const std::string& bytes, bool compress)
{
    ASSERT_NE(file, nullptr);
    if (!bytes.empty())
        file->Serialize(const_cast<char*>(bytes.data()), unsigned(bytes.size()));
    // The flag is set after the bytes are written and before the deletion.
    if (compress)
        file->SetFlags(file->GetFlags() | IFile::FF_Compressed);
    delete file;
}
} // namespace FilesTest
