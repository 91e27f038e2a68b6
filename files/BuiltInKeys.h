#pragma once

// The fixed keys built into the program, kept in one place. They only scramble names and saves so
// that they are not plain text on disk; they protect nothing. Changing a value makes every pack or
// save written with the old one unreadable.
namespace BuiltInKeys
{
// Scrambles the entry names of linked packs (writer and reader share it): 30 upper-case letters.
inline constexpr char PackKey[] = "TYKIZELWYLKAHWVJTDBNLXJVTCFDAG";
// Scrambles the level names in the game's progress files: 32 upper-case letters.
inline constexpr char SaveGameKey[] = "KAHJJNMGOTVXVLNHWBXSILIMHGRENVBV";

constexpr bool IsUpperCaseKey(const char* key, unsigned length)
{
    for (unsigned i = 0; i < length; ++i)
        if (key[i] < 'A' || key[i] > 'Z')
            return false;
    return key[length] == 0;
}
static_assert(sizeof(PackKey) == 31 && IsUpperCaseKey(PackKey, 30));
static_assert(sizeof(SaveGameKey) == 33 && IsUpperCaseKey(SaveGameKey, 32));
}
