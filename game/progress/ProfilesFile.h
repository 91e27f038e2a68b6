#pragma once
#include "game/progress/ProfileEntry.h"

#include <cstdint>
#include <string>
#include <vector>

// The profile list "profiles.dat", as bytes: u8 current profile | u32 profile count | per profile the
// display name and the progress file name (engine strings: u16 length + bytes).
// Decoding checks every value: 1 to 4 profiles, the current one among them, names of 1 to 32 bytes of
// UTF-8 without control characters, and progress file names that stay inside the user folder, differ
// from each other and from the profile list itself.
class CProfilesFile
{
public:
    static constexpr unsigned MaxProfiles = 4;
    static constexpr size_t MaxNameLength = 32;
    static constexpr size_t MaxFileNameLength = 64;
    static constexpr const char* FileName = "profiles.dat";

    static std::string Encode(uint8_t current, const std::vector<SProfileEntry>& profiles);
    static bool Decode(const std::string& bytes, uint8_t& current, std::vector<SProfileEntry>& profiles,
                       std::string& error);

    // A display name that can be shown and saved: 1 to MaxNameLength bytes of UTF-8, no control characters.
    static bool IsValidName(const std::string& name);
    // A plain file name in the user folder: letters, digits, '_', '-' and '.', not starting with '.'.
    static bool IsValidFileName(const std::string& name);
};
