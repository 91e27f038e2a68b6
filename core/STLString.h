#pragma once
#include "core/OutputDevice.h"

#include <cstdarg>
#include <string>
#include <vector>

// Byte-wise string helpers for paths, parsing and formatting. Stateless; any thread.
namespace STLString
{
bool is_path_separator(char c);
// Text after the last "/" or "\"; the whole text without one.
std::string filename_part(const std::string& path);
// Text before the last separator; empty without one.
std::string folder_part(const std::string& path);
// File name without its last extension; a leading "." alone is not an extension.
std::string basename_part(const std::string& path);
std::string extension_part(const std::string& path);

std::string lowercase(const std::string& text);
std::string uppercase(const std::string& text);
// In place; only the space character is trimmed.
void ltrim(std::string& text);
void rtrim(std::string& text);
void trim(std::string& text);
// In place, left to right; inserted text is not rescanned.
void find_and_replace(std::string& text, const std::string& what, const std::string& with);

// Pieces between separators, empty pieces included; an empty text gives no pieces.
std::vector<std::string> split(const std::string& text, const std::string& separator);
// Appends the pieces to `out`; returns how many were appended.
size_t split(const std::string& text, char separator, std::vector<std::string>& out);
std::string join(const std::vector<std::string>& pieces, const std::string& separator,
                 const std::string& prefix = std::string(), const std::string& suffix = std::string());

// "*" matches any run (separators included), "?" one character; case-sensitive; covers the whole text.
bool match_wildcard(const std::string& pattern, const std::string& text);

int string_to_int(const std::string& text);
float string_to_float(const std::string& text);
std::string int_to_string(int value);
std::string float_to_string(float value);

std::string format(const char* format, ...) VESK_PRINTF(1, 2);
std::string vdformat(const char* format, va_list args);
// Append formatted text; return its length, or -1 when it cannot be formatted.
int printf(std::string& text, const char* format, ...) VESK_PRINTF(2, 3);
int vdprintf(std::string& text, const char* format, va_list args);

std::string char2hex(unsigned char c);
// Keeps 0-9 A-Z a-z and ~ ! * ( ) '; every other byte becomes "%xx".
std::string urlEncode(const std::string& text);
// Keyed scrambler of pack entry names and saves: byte i ^ (key[i % len] + text length). Its own inverse.
std::string XOR(const std::string& text, const std::string& key);
}
