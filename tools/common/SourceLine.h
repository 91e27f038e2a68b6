#pragma once
#include <string>
#include <vector>

// One line of a tool's text source, split into words. Words are separated by blanks; a word may hold
// quoted parts ("a b" or key="a b") in which blanks, '#' and the escapes \" \\ \n \t are kept; a '#'
// that starts a word begins a comment. The indentation is the number of leading spaces (tabs there
// are an error, since their width is a matter of taste).
class CSourceLine
{
public:
    // False with `error` set when the line cannot be split (unclosed quote, tab in the indentation).
    bool Parse(const std::string& text, std::string& error);

    int GetIndent() const { return m_Indent; }
    const std::vector<std::string>& GetWords() const { return m_Words; }
    bool IsEmpty() const { return m_Words.empty(); }

    // Every line of a text, without line ends ("\r\n" and "\n" both end a line).
    static std::vector<std::string> SplitLines(const std::string& text);

private:
    int m_Indent = 0;
    std::vector<std::string> m_Words;
};
