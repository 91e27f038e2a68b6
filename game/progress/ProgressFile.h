#pragma once
#include "game/progress/ProgressData.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The progress file of a profile, as bytes (little-endian, through the engine's stream writer):
//   u16 version (5) | u8 music off | u8 sounds off | u32 beams | u32 skip chances
//   | version 5 on: f32 music volume | f32 sound volume | u8 full screen
//   | u32 level count | per level: name (u16 length + bytes, scrambled with the save key)
//     | i32 best score | f32 record value | i32 time stamp
// Decoding accepts versions 1 to 5 and checks every value; anything else is a damaged file.
class CProgressFile
{
public:
    static constexpr uint16_t Version = 5;
    // Limits a file written by this game stays far inside; beyond them the file is damaged.
    static constexpr size_t MaxFileSize = 1u << 20;
    static constexpr uint32_t MaxLevelRecords = 10000;
    static constexpr size_t MaxLevelNameLength = 64;
    static constexpr int32_t MaxScore = 10000000;
    static constexpr uint32_t MaxBeams = 100000000;
    static constexpr uint32_t MaxSkipChances = 1000;

    // The fixed key that scrambles level names in the file.
    static const std::string& GetSaveKey();

    static std::string Encode(const SProgressData& data);
    // False with the reason in `error` when the bytes are not a sound progress file; `out` is then
    // undefined.
    static bool Decode(const std::string& bytes, SProgressData& out, std::string& error);
};
