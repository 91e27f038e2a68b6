#pragma once
// Shared by the game test binaries: the core services with every game class, a user folder of the
// test's own, and bytes of save files built field by field (to write old versions and damage).
#include "game/progress/GameData.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// Little-endian fields appended one by one.
class CSaveBytes
{
public:
    CSaveBytes& U8(uint8_t v) { return Raw(&v, 1); }
    CSaveBytes& U16(uint16_t v) { return Raw(&v, 2); }
    CSaveBytes& U32(uint32_t v) { return Raw(&v, 4); }
    CSaveBytes& I32(int32_t v) { return Raw(&v, 4); }
    CSaveBytes& F32(float v) { return Raw(&v, 4); }
    // An engine string: 16-bit length and bytes.
    CSaveBytes& Str(const std::string& s);
    // A level name scrambled with the save key, as progress files keep them.
    CSaveBytes& LevelName(const std::string& name);
    const std::string& Bytes() const { return m_Bytes; }

private:
    CSaveBytes& Raw(const void* data, size_t size);
    std::string m_Bytes;
};

// A user folder of the test's own; the game state over it is made on demand.
class GameDataTest : public ::testing::Test
{
protected:
    // Fixed calendar time of the tests: 2026-03-10 12:00 UTC.
    static constexpr uint32_t Now = 1773144000u;

    std::string UserFolder() const { return m_Folder.Path("user"); }
    std::string UserFile(const std::string& name) const { return m_Folder.Path("user/" + name); }
    void WriteUserFile(const std::string& name, const std::string& bytes) const { m_Folder.Write("user/" + name, bytes); }
    std::string ReadUserFile(const std::string& name) const { return m_Folder.Read("user/" + name); }
    bool UserFileExists(const std::string& name) const;
    // Names in the user folder that start with `prefix`.
    std::vector<std::string> UserFilesStartingWith(const std::string& prefix) const;

    // A fresh game state over the folder, as the game makes it at start-up (profile files on).
    CGameData& Reload(bool useProfileFiles = true);

    CTempFolder m_Folder{"skeinly-game"};
    std::unique_ptr<CGameData> m_Data;
};
