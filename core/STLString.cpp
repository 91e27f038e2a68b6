/*
 * String helpers: path splitting at either slash, case changes, space trimming, replacing,
 * splitting and joining, wildcard matching, number conversion, printf-style formatting into
 * std::string, percent-encoding and a keyed byte XOR. They take strings by reference, return new
 * strings or modify one in place, and keep no state.
 */
#include "core/STLString.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace STLString
{
bool is_path_separator(char c)
{
    return c == '\\' || c == '/';
}

namespace
{
size_t last_separator(const std::string& path)
{
    return path.find_last_of("\\/");
}
}

std::string filename_part(const std::string& path)
{
    size_t at = last_separator(path);
    // "a/b/c.txt" gives "c.txt", a path ending in a separator gives "", and a path with no
    // separator is returned whole.
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string folder_part(const std::string& path)
{
    size_t at = last_separator(path);
    // "a/b/c.txt" gives "a/b". Both "/x" and "x" give "".
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string basename_part(const std::string& path)
{
    std::string name = filename_part(path);
    size_t dot = name.rfind('.');
    // A dot at position 0 marks a hidden-style name such as ".ini", which is kept whole.
    // "a.tar.gz" gives "a.tar".
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

std::string extension_part(const std::string& path)
{
    std::string name = filename_part(path);
    size_t dot = name.rfind('.');
    // ".ini" has no extension, and "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0)
        return std::string();
    return name.substr(dot + 1);
}

std::string lowercase(const std::string& text)
{
    std::string out(text);
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : out)
        c = char(std::tolower((unsigned char)c));
    return out;
}

std::string uppercase(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::toupper((unsigned char)c));
    return out;
}

void ltrim(std::string& text)
{
    // Only the space character counts, not tabs or newlines. An all-space string becomes empty.
    size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void rtrim(std::string& text)
{
    size_t last = text.find_last_not_of(' ');
    // When no non-space exists, last is npos and everything is erased.
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void trim(std::string& text)
{
    rtrim(text);
    ltrim(text);
}

void find_and_replace(std::string& text, const std::string& what, const std::string& with)
{
    // An empty pattern would match at every position and never end.
    if (what.empty())
        return;
    size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos)
    {
        text.replace(at, what.size(), with);
        // Skipping past the inserted text stops a replacement that contains `what` from matching
        // again. Replacing "a" with "aa" in "a" gives "aa" and stops.
        at += with.size();
    }
}

// Empty text gives no pieces and an empty separator gives the whole text as one piece. Adjacent or
// trailing separators give empty pieces: "a,,b" split at "," gives "a", "", "b".
std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (separator.empty())
    {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;)
    {
        size_t at = text.find(separator, start);
        if (at == std::string::npos)
        {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// Appends to out without clearing it and returns how many pieces were added. Empty text adds none.
size_t split(const std::string& text, char separator, std::vector<std::string>& out)
{
    if (text.empty())
        return 0;
    size_t count = 0;
    size_t start = 0;
    for (;;)
    {
        size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        ++count;
        if (at == std::string::npos)
            return count;
        start = at + 1;
    }
}

std::string join(const std::vector<std::string>& pieces, const std::string& separator, const std::string& prefix,
                 const std::string& suffix)
{
    std::string out(prefix);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        if (i)
            out += separator;
        out += pieces[i];
    }
    out += suffix;
    return out;
}

// '*' matches any run and '?' matches one character. On a mismatch the scan returns to the most
// recent '*' only. For "a*c" against "abbc", the star absorbs "b", then "bb", and then 'c'
// matches, so the result is true.
bool match_wildcard(const std::string& pattern, const std::string& text)
{
    size_t p = 0, t = 0;
    size_t star = std::string::npos, resume = 0;
    while (t < text.size())
    {
        // A '*' in the pattern is never taken literally, even when the text has '*' at that spot.
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t]) && pattern[p] != '*')
        {
            ++p;
            ++t;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            star = p++;
            resume = t;
        }
        else if (star != std::string::npos)
        {
            // Let the most recent "*" swallow one more character.
            p = star + 1;
            t = ++resume;
        }
        else
            return false;
    }
    // Trailing stars match the empty remainder.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

int string_to_int(const std::string& text)
{
    // Leading whitespace is skipped, parsing stops at the first non-digit, and text with no number
    // gives 0.
    return std::atoi(text.c_str());
}

float string_to_float(const std::string& text)
{
    return float(std::atof(text.c_str()));
}

std::string int_to_string(int value)
{
    return format("%d", value);
}

std::string float_to_string(float value)
{
    // "%f" always prints six decimals: 1.5f gives "1.500000".
    return format("%f", double(value));
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = vdformat(fmt, args);
    va_end(args);
    return out;
}

std::string vdformat(const char* fmt, va_list args)
{
    std::string out;
    vdprintf(out, fmt, args);
    return out;
}

int printf(std::string& text, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int length = vdprintf(text, fmt, args);
    va_end(args);
    return length;
}

int vdprintf(std::string& text, const char* fmt, va_list args)
{
    if (!fmt)
        return -1;
    // Start small and double until the text fits.
    std::string buffer(256, '\0');
    for (;;)
    {
        va_list copy;
        va_copy(copy, args);
        // Each pass consumes a va_list, so every attempt formats from a fresh copy.
        int length = std::vsnprintf(buffer.data(), buffer.size(), fmt, copy);
        va_end(copy);
        if (length < 0)
            return -1;
        if (size_t(length) < buffer.size())
        {
            // The result is appended, not assigned. On a null format or formatting error, text is
            // left unchanged and -1 is returned.
            text.append(buffer.data(), size_t(length));
            return length;
        }
        // The buffer grows to double its size or to the exact need, whichever is larger. A
        // 600-character result goes 256 → 601 and fits on the second pass.
        buffer.resize(buffer.size() * 2 > size_t(length) ? buffer.size() * 2 : size_t(length) + 1);
    }
}

std::string char2hex(unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    // Lowercase digits, high nibble first: a space (32) gives "20".
    return std::string{digits[c >> 4], digits[c & 15]};
}

std::string urlEncode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
    {
        unsigned char c = (unsigned char)ch;
        // Only digits, letters and ~!*()' pass through. Everything else, including space, '-', '.'
        // and '_', becomes %xx, so "a b" gives "a%20b".
        bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '~' ||
                    c == '!' || c == '*' || c == '(' || c == ')' || c == '\'';
        if (keep)
            out += ch;
        else
        {
            out += '%';
            out += char2hex(c);
        }
    }
    return out;
}

std::string XOR(const std::string& text, const std::string& key)
{
    if (key.empty())
        return text;
    std::string out(text);
    unsigned length = unsigned(text.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = char((unsigned char)text[i] ^ (unsigned char)(((unsigned char)key[i % key.size()] + length) & 0xFF));
    return out;
}
}
