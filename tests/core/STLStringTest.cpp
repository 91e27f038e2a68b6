/*
 * Tests the STLString free functions. They cover splitting paths on both / and \, case changes and
 * space-only trimming, replacing without rescanning, splitting and joining, wildcard matching,
 * number conversion, formatting with no length limit, hex and URL encoding, and the XOR scramble.
 * Each table-driven test runs every case through all the functions it lists, so one path is
 * checked by four splitters at once.
 */
#include "core/STLString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace STLString;

TEST(STLString, PathParts)
{
    struct Case
    {
        const char* path;
        const char* filename;
        const char* folder;
        const char* basename;
        const char* extension;
    };
    // The extension is whatever follows the last dot, unless that dot starts the file name, so
    // ".hidden" has none. "x." has an empty extension and basename "x". A trailing separator
    // leaves an empty file name and a folder without the separator.
    const Case cases[] = {
        {"a/b\\c.txt", "c.txt", "a/b", "c", "txt"},
        {".hidden", ".hidden", "", ".hidden", ""},
        {"dir/.hidden", ".hidden", "dir", ".hidden", ""},
        {"archive.tar.gz", "archive.tar.gz", "", "archive.tar", "gz"},
        {"noext", "noext", "", "noext", ""},
        {"folder/", "", "folder", "", ""},
        {"", "", "", "", ""},
        {"x.", "x.", "", "x", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(filename_part(c.path), c.filename);
        EXPECT_EQ(folder_part(c.path), c.folder);
        EXPECT_EQ(basename_part(c.path), c.basename);
        EXPECT_EQ(extension_part(c.path), c.extension);
    }
    EXPECT_TRUE(is_path_separator('/'));
    EXPECT_TRUE(is_path_separator('\\'));
    EXPECT_FALSE(is_path_separator(':'));
}

TEST(STLString, CaseAndTrim)
{
    EXPECT_EQ(lowercase("MiXeD 1!"), "mixed 1!");
    EXPECT_EQ(uppercase("MiXeD 1!"), "MIXED 1!");

    struct Case
    {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    // A tab is not a space, so the tab case comes back unchanged by all three trims.
    const Case cases[] = {
        {"  a b  ", "a b  ", "  a b", "a b"},
        {"\t a \t", "\t a \t", "\t a \t", "\t a \t"}, // only spaces are trimmed
        {"    ", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        std::string l = c.text, r = c.text, b = c.text;
        ltrim(l);
        rtrim(r);
        trim(b);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(b, c.both);
    }
}

// Replacing "a" with "aa" gives six characters, not endless growth, because the search resumes
// after each inserted replacement. An empty search text leaves the string as it is.
TEST(STLString, FindAndReplaceDoesNotRescan)
{
    std::string text = "aaa";
    find_and_replace(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");

    text = "\\data\\scenes\\x.zip";
    find_and_replace(text, "\\", "/");
    EXPECT_EQ(text, "/data/scenes/x.zip");

    text = "unchanged";
    find_and_replace(text, "", "x");
    EXPECT_EQ(text, "unchanged");
}

TEST(STLString, SplitAndJoin)
{
    // Empty fields between separators and after a trailing one are kept, but empty input gives no
    // field at all.
    EXPECT_EQ(split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(split("a<>b<>", "<>"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_TRUE(split("", ",").empty());

    // This overload appends to out and returns the number of fields added: 3 for "x;;y", after the
    // "kept" already there.
    std::vector<std::string> out{"kept"};
    EXPECT_EQ(split("x;;y", ';', out), 3u);
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "x", "", "y"}));
    EXPECT_EQ(split("", ';', out), 0u);

    // The prefix and suffix are written even for an empty list.
    EXPECT_EQ(join({"a", "b", "c"}, ", ", "[", "]"), "[a, b, c]");
    EXPECT_EQ(join({}, ",", "<", ">"), "<>");
}

TEST(STLString, WildcardMatching)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool match;
    };
    // '?' matches exactly one character and '*' matches any run, including none and runs across
    // '/'. "*ab" against "aab" first tries the star as empty, fails at the second 'a', and must
    // retry with the star taking one character.
    const Case cases[] = {
        {"*.zip", "data/scenes/a.zip", true},
        {"a?c", "abbc", false},
        {"a?c", "abc", true},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*", "a", true},
        {"a**", "abc", true},
        {"*b*", "aaabaaa", true},
        {"*b", "abab", true},
        {"*ab", "aab", true}, // needs backtracking into the star
        {"*.ZIP", "a.zip", false}, // case-sensitive
        {"scenes/*/x.*", "scenes/a/b/x.CNode", true},
        {"?", "", false},
        {"abc", "abcd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match_wildcard(c.pattern, c.text), c.match) << c.pattern << " vs " << c.text;
}

TEST(STLString, NumberConversions)
{
    // Only the leading digits are read, and text with no number gives 0. float_to_string uses six
    // decimals, like %f.
    EXPECT_EQ(string_to_int("42abc"), 42);
    EXPECT_EQ(string_to_int("junk"), 0);
    EXPECT_FLOAT_EQ(string_to_float("-1.5"), -1.5f);
    EXPECT_EQ(int_to_string(-7), "-7");
    EXPECT_EQ(float_to_string(0.5f), "0.500000");
}

TEST(STLString, FormattingOfAnyLength)
{
    // 10,000 characters shows that neither function uses a fixed buffer. printf appends to text
    // and returns the number of characters added, 3 for "5,y".
    std::string big(10000, 'q');
    EXPECT_EQ(format("<%s>", big.c_str()), "<" + big + ">");

    std::string text = "x=";
    EXPECT_EQ(STLString::printf(text, "%d,%s", 5, "y"), 3);
    EXPECT_EQ(text, "x=5,y");
    EXPECT_EQ(STLString::printf(text, "%s", big.c_str()), 10000);
    EXPECT_EQ(text.size(), 5u + 10000u);
}

TEST(STLString, HexAndUrlEncoding)
{
    // char2hex writes two lowercase digits. urlEncode keeps letters, digits and ~!*()' as they
    // are, and escapes everything else, '.', '-' and '_' included, as % with lowercase hex.
    EXPECT_EQ(char2hex(0), "00");
    EXPECT_EQ(char2hex(0xAB), "ab");
    EXPECT_EQ(urlEncode("a b.c"), "a%20b%2ec");
    EXPECT_EQ(urlEncode("~!*()'Az09"), "~!*()'Az09");
    EXPECT_EQ(urlEncode("-_\xff"), "%2d%5f%ff");
}

TEST(STLString, XorScramblesAndRoundTrips)
{
    const std::string key = "key";
    const std::string text = "scenes/menu.zip";
    std::string scrambled = XOR(text, key);
    ASSERT_EQ(scrambled.size(), text.size());
    EXPECT_NE(scrambled, text);
    // Byte i is text[i] ^ (key[i % 3] + length), modulo 256.
    for (size_t i = 0; i < text.size(); ++i)
        EXPECT_EQ((unsigned char)scrambled[i],
                  (unsigned char)text[i] ^ (unsigned char)((unsigned char)key[i % 3] + text.size()));
    // Applying XOR again restores the text. The mask depends only on the key and the length, and
    // neither changes between the two calls.
    EXPECT_EQ(XOR(scrambled, key), text);

    // Bytes that overflow 255 when the length is added, and zero bytes in the text.
    std::string binary("\x00\xff\x80", 3);
    std::string highKey("\xfe\xff", 2);
    EXPECT_EQ(XOR(XOR(binary, highKey), highKey), binary);
    // Byte 0 is 0x00 ^ ((0xfe + 3) & 0xff), which is 0x01. This shows the key byte plus the length
    // wraps modulo 256 instead of saturating.
    EXPECT_EQ((unsigned char)XOR(binary, highKey)[0], (unsigned char)((0xfe + 3) & 0xff));
}
