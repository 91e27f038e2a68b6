/*
 * Builds error lines as "file:line: message" or "file: message" and joins them, each ending in a
 * newline.
 */
#include "tools/common/Diagnostics.h"

void CDiagnostics::Error(int line, const std::string& message)
{
    m_Lines.push_back(m_File + ":" + std::to_string(line) + ": " + message);
}

void CDiagnostics::FileError(const std::string& message)
{
    m_Lines.push_back(m_File + ": " + message);
}

std::string CDiagnostics::Text() const
{
    std::string text;
    for (const std::string& line : m_Lines)
        text += line + "\n";
    return text;
}
