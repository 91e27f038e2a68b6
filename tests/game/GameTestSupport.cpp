/*
 * Shared support for the game tests. A global gtest environment starts the scene test services and
 * registers the game classes once for the whole binary. CSaveBytes appends save-file fields to a
 * byte string, and GameDataTest lists the files in the test's user folder and builds a game state
 * over it on a fixed clock.
 */
#include "tests/game/GameTestSupport.h"

#include "core/STLString.h"
#include "game/GameRegistration.h"
#include "game/progress/ProgressFile.h"
#include "reflection/Object.h"
#include "tests/support/SceneTestServices.h"

#include <algorithm>
#include <filesystem>

namespace
{
class CGameEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartSceneTestServices(1);
        RegisterGameClasses();
    }
    void TearDown() override
    {
        CObject::ReleaseDestroyedObjects();
        StopSceneTestServices();
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CGameEnvironment);
}

CSaveBytes& CSaveBytes::Raw(const void* data, size_t size)
{
    m_Bytes.append(static_cast<const char*>(data), size);
    return *this;
}

CSaveBytes& CSaveBytes::Str(const std::string& s)
{
    // Two length bytes come first, then the bytes of the string with no terminator.
    U16(uint16_t(s.size()));
    m_Bytes += s;
    return *this;
}

CSaveBytes& CSaveBytes::LevelName(const std::string& name)
{
    return Str(STLString::XOR(name, CProgressFile::GetSaveKey()));
}

bool GameDataTest::UserFileExists(const std::string& name) const
{
    return std::filesystem::exists(UserFile(name));
}

std::vector<std::string> GameDataTest::UserFilesStartingWith(const std::string& prefix) const
{
    std::vector<std::string> names;
    // With an error code, a missing user folder yields an empty list instead of an exception.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(UserFolder(), ignored))
    {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    // Sorting makes the result independent of the order in which the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

CGameData& GameDataTest::Reload(bool useProfileFiles)
{
    // The old state is destroyed before the new one is built over the same folder.
    m_Data.reset();
    m_Data = std::make_unique<CGameData>(UserFolder(), useProfileFiles);
    // Every time the game state asks for is the fixed Now.
    m_Data->SetClock([] { return Now; });
    return *m_Data;
}
