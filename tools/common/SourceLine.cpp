/*
 * Splits a text source into lines and each line into an indentation and words. Parse counts the
 * leading spaces, then reads words up to blanks, joining quoted parts and their escapes into the
 * surrounding word, and stops at a '#' that begins a word. SplitLines cuts at '\n' and drops one
 * trailing '\r' from each line.
 */
#include "tools/common/SourceLine.h"

bool CSourceLine::Parse(const std::string& text, std::string& error)
{
    // Both are reset first, so a reused object never keeps the words of an earlier line, even when
    // parsing fails.
    m_Words.clear();
    m_Indent = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    {
        if (text[i] == '\t')
        {
            // A tab on a line that holds only a comment or nothing does no harm.
            size_t rest = text.find_first_not_of(" \t", i);
            // Such a line returns true with no words.
            if (rest == std::string::npos || text[rest] == '#')
                return true;
            error = "tab in the indentation; indent with spaces";
            return false;
        }
        ++m_Indent;
        ++i;
    }
    while (i < text.size())
    {
        if (text[i] == ' ' || text[i] == '\t')
        {
            ++i;
            continue;
        }
        // Only a '#' at the start of a word begins a comment; in a#b the inner loop keeps it as
        // part of the word.
        if (text[i] == '#')
            break;
        std::string word;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
        {
            if (text[i] != '"')
            {
                word += text[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < text.size())
            {
                char c = text[i++];
                if (c == '"')
                {
                    closed = true;
                    break;
                }
                // A backslash at the very end is kept as it is, and the quote is then reported as
                // not closed.
                if (c == '\\' && i < text.size())
                {
                    char e = text[i++];
                    switch (e)
                    {
                    case 'n': word += '\n'; break;
                    case 't': word += '\t'; break;
                    case '"': word += '"'; break;
                    case '\\': word += '\\'; break;
                    default:
                        error = std::string("unknown escape \"\\") + e + "\" in a quoted value";
                        return false;
                    }
                    continue;
                }
                word += c;
            }
            if (!closed)
            {
                error = "quoted value is not closed";
                return false;
            }
        }
        // An empty quoted value ("") still adds one empty word.
        m_Words.push_back(word);
    }
    return true;
}

std::vector<std::string> CSourceLine::SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A final '\n' adds no empty line: "a\n\nb" gives "a", "" and "b", and empty text gives no
    // lines.
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}
