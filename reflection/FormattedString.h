#pragma once
#include <string>

// Indented text built line by line: the output of the text dump.
class FormattedString
{
public:
    // Depth + 1; "{", a line end and the new depth in tabs.
    void OpenBlock();
    // Depth - 1; drops the last tab, then "}", a line end and the new depth in tabs.
    void CloseBlock();
    // A line end and the current depth in tabs.
    void EndLine();
    void Append(const std::string& text) { m_Text += text; }
    void Append(const char* text) { m_Text += text; }

    int GetDepth() const { return m_Depth; }
    const std::string& GetText() const { return m_Text; }

private:
    void Indent();

    int m_Depth = 0;
    std::string m_Text;
};
