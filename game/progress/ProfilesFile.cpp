/*
 * Converts the profile list to and from its byte form. Encode writes the current index, the count
 * and each profile's two strings without checking them. Decode reads them back through
 * CSaveReader, which keeps only the first failure, and rejects the whole input unless every check
 * passes and no bytes remain. IsValidName and IsValidFileName are the per-field checks Decode
 * applies.
 */
#include "game/progress/ProfilesFile.h"

#include "files/MemoryWriter.h"
#include "game/progress/SaveReader.h"

#include <cctype>

std::string CProfilesFile::Encode(uint8_t current, const std::vector<SProfileEntry>& profiles)
{
    CMemoryWriter writer;
    // The locals give the streamed fields the types Decode reads back with U8 and U32.
    unsigned char index = current;
    unsigned count = unsigned(profiles.size());
    writer << index << count;
    for (const SProfileEntry& profile : profiles)
    {
        std::string name = profile.m_Name;
        std::string file = profile.m_FileName;
        writer << name << file;
    }
    return std::string(static_cast<const char*>(writer.GetData()), writer.GetSize());
}

bool CProfilesFile::Decode(const std::string& bytes, uint8_t& current, std::vector<SProfileEntry>& profiles,
                           std::string& error)
{
    // Cleared first, and cleared again on failure, so a rejected input never leaves partial
    // profiles.
    profiles.clear();
    CSaveReader reader(bytes);
    uint32_t count = 0;
    if (reader.U8(current) && reader.U32(count))
    {
        // These checks run only when both header fields read. A count of 0 or above MaxProfiles
        // fails, and current must index a profile: current 2 with count 2 fails.
        if (count < 1 || count > MaxProfiles)
            reader.Fail("profile count " + std::to_string(count) + " (1 to 4)");
        else if (current >= count)
            reader.Fail("current profile " + std::to_string(current) + " of " + std::to_string(count));
    }
    // A failed read breaks out of the loop. A failed check only marks the reader, so that profile
    // is still appended and the loop ends on the next Ok test.
    for (uint32_t i = 0; reader.Ok() && i < count; ++i)
    {
        SProfileEntry profile;
        if (!reader.String(profile.m_Name, MaxNameLength, "profile name") ||
            !reader.String(profile.m_FileName, MaxFileNameLength, "progress file name"))
            break;
        if (!IsValidName(profile.m_Name))
            reader.Fail("profile " + std::to_string(i + 1) + " has an empty or unprintable name");
        else if (!IsValidFileName(profile.m_FileName) || profile.m_FileName == FileName)
            reader.Fail("profile " + std::to_string(i + 1) + " has an unusable progress file name");
        // Each file name is compared with the profiles already appended, so the second profile of
        // a duplicate pair triggers the failure.
        for (const SProfileEntry& earlier : profiles)
            if (earlier.m_FileName == profile.m_FileName)
                reader.Fail("two profiles share the progress file " + profile.m_FileName);
        profiles.push_back(std::move(profile));
    }
    // AtEnd fails both after an earlier error and when bytes are left over.
    if (reader.AtEnd())
        return true;
    profiles.clear();
    error = reader.GetError();
    return false;
}

bool CProfilesFile::IsValidName(const std::string& name)
{
    if (name.empty() || name.size() > MaxNameLength)
        return false;
    // Well-formed UTF-8 without control characters: the menus draw it glyph by glyph.
    for (size_t i = 0; i < name.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(name[i]);
        // Sequence length from the lead byte: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives 3
        // and 11110xxx gives 4. A continuation byte in lead position gives 0 and fails. For "é"
        // (C3 A9), C3 >> 5 is 6, so the length is 2.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // Also rejects ASCII controls and DEL, the overlong leads C0 and C1, and leads above F4,
        // which would go beyond U+10FFFF. The loop then requires each following byte to match
        // 10xxxxxx.
        if (length == 0 || i + length > name.size() || lead < 0x20 || lead == 0x7F || lead == 0xC0 || lead == 0xC1 ||
            lead > 0xF4)
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

bool CProfilesFile::IsValidFileName(const std::string& name)
{
    // The leading-dot rule excludes "." and "..". Because only letters, digits, '_', '-' and '.'
    // are allowed, no path separator can appear.
    if (name.empty() || name.size() > MaxFileNameLength || name[0] == '.')
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.')
            return false;
    return true;
}
