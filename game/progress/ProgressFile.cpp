/*
 * Converts a profile's progress data to and from bytes. Encode streams the header, the settings
 * block and every level record, scrambling each level name with the save key. Decode reads in the
 * same order through CSaveReader, reads the settings block only for versions above 4, range-checks
 * each value and restores the names. A decode succeeds only when every field is valid and the
 * input ends right after the last record.
 */
#include "game/progress/ProgressFile.h"

#include "core/STLString.h"
#include "files/MemoryWriter.h"
#include "game/progress/SaveReader.h"

#include <cstdio>

namespace
{
// Set once at start-up: files written with another key cannot be read back.
const std::string kSaveKey = "QUILLFORGESKEINLYPROGRESSKEYWEBS";

// Accepts only 0 and 1, so any other byte counts as damage. On failure it returns Fail's false,
// which stops the caller's `&&` chain.
bool ReadFlag(CSaveReader& reader, bool& flag, const char* what)
{
    uint8_t byte = 0;
    if (!reader.U8(byte))
        return false;
    if (byte > 1)
        return reader.Fail(std::string(what) + " is neither 0 nor 1");
    flag = byte != 0;
    return true;
}

// F32 has already rejected NaN and infinities. The `||` turns a value outside 0 to 1 into Fail's
// false.
bool ReadVolume(CSaveReader& reader, float& volume, const char* what)
{
    if (!reader.F32(volume))
        return false;
    return (volume >= 0.0f && volume <= 1.0f) || reader.Fail(std::string(what) + " outside 0 to 1");
}
}

const std::string& CProgressFile::GetSaveKey()
{
    return kSaveKey;
}

std::string CProgressFile::Encode(const SProgressData& data)
{
    CMemoryWriter writer;
    // Encode always writes the current Version and the settings block, whatever data.m_Version
    // holds, so a file of an older version is written in the newest format on its next save.
    unsigned short version = Version;
    unsigned char musicOff = data.m_MusicOff ? 1 : 0;
    unsigned char soundsOff = data.m_SoundsOff ? 1 : 0;
    unsigned beams = data.m_Beams;
    unsigned skips = data.m_SkipChances;
    float musicVolume = data.m_MusicVolume;
    float soundVolume = data.m_SoundVolume;
    unsigned char fullScreen = data.m_FullScreen ? 1 : 0;
    unsigned count = unsigned(data.m_Levels.size());
    writer << version << musicOff << soundsOff << beams << skips << musicVolume << soundVolume << fullScreen << count;
    for (const SLevelRecord& record : data.m_Levels)
    {
        // Decode passes the stored bytes through the same STLString::XOR call with kSaveKey to get
        // the name back.
        std::string name = STLString::XOR(record.m_Name, kSaveKey);
        int best = record.m_BestScore;
        float value = record.m_RecordValue;
        int stamp = record.m_TimeStamp;
        writer << name << best << value << stamp;
    }
    return std::string(static_cast<const char*>(writer.GetData()), writer.GetSize());
}

bool CProgressFile::Decode(const std::string& bytes, SProgressData& out, std::string& error)
{
    // Resetting to defaults lets fields an older version lacks, such as the volumes, keep their
    // default values.
    out = SProgressData();
    CSaveReader reader(bytes);
    uint32_t count = 0;
    // A version outside 1 to Version marks the reader failed. Every later read then returns false
    // at once, because Take checks Ok first.
    if (reader.U16(out.m_Version) && (out.m_Version < 1 || out.m_Version > Version))
        reader.Fail("unknown version " + std::to_string(out.m_Version));
    if (ReadFlag(reader, out.m_MusicOff, "music off") && ReadFlag(reader, out.m_SoundsOff, "sounds off") &&
        reader.U32(out.m_Beams) && reader.U32(out.m_SkipChances))
    {
        if (out.m_Beams > MaxBeams)
            reader.Fail("beams " + std::to_string(out.m_Beams) + " out of range");
        if (out.m_SkipChances > MaxSkipChances)
            reader.Fail("skip chances " + std::to_string(out.m_SkipChances) + " out of range");
    }
    // Files of version 4 and earlier skip this block and keep the defaults with m_HasWindowMode
    // false. The flag turns true only when all three fields read.
    if (out.m_Version > 4 && ReadVolume(reader, out.m_MusicVolume, "music volume") &&
        ReadVolume(reader, out.m_SoundVolume, "sound volume") && ReadFlag(reader, out.m_FullScreen, "window mode"))
        out.m_HasWindowMode = true;
    if (reader.U32(count))
    {
        // Each record takes at least 14 bytes: a count the rest of the file cannot hold is damage.
        if (count > MaxLevelRecords || size_t(count) * 14 > reader.GetRemaining())
            reader.Fail("level count " + std::to_string(count) + " does not fit the file");
    }
    for (uint32_t i = 0; reader.Ok() && i < count; ++i)
    {
        SLevelRecord record;
        std::string scrambled;
        if (!reader.String(scrambled, MaxLevelNameLength, "level name") || !reader.I32(record.m_BestScore) ||
            !reader.F32(record.m_RecordValue) || !reader.I32(record.m_TimeStamp))
            break;
        // The check runs on the scrambled bytes, before they are unscrambled.
        if (scrambled.empty())
        {
            reader.Fail("empty level name in record " + std::to_string(i));
            break;
        }
        record.m_Name = STLString::XOR(scrambled, kSaveKey);
        // Early versions kept scores on another scale; those above 1000 mean nothing now.
        if (out.m_Version < 4 && record.m_BestScore > 1000)
            record.m_BestScore = 0;
        // -1 is the no-record value, so it is the lowest score allowed.
        if (record.m_BestScore < -1 || record.m_BestScore > MaxScore)
            reader.Fail("best score " + std::to_string(record.m_BestScore) + " out of range in record " +
                        std::to_string(i));
        else if (record.m_TimeStamp < 0)
            reader.Fail("negative time stamp in record " + std::to_string(i));
        // A record that failed a check is still appended. The loop then ends on the Ok test, and
        // Decode returns false.
        out.m_Levels.push_back(std::move(record));
    }
    if (reader.AtEnd())
        return true;
    error = reader.GetError();
    return false;
}
