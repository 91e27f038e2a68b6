/*
 * Every line end appends a newline and the current depth in tabs, so each new line starts already
 * indented.
 */
#include "reflection/FormattedString.h"

void FormattedString::OpenBlock()
{
    ++m_Depth;
    m_Text += "{";
    EndLine();
}

void FormattedString::CloseBlock()
{
    if (m_Depth > 0)
        --m_Depth;
    // Takes the old depth's indentation down to the new depth.
    if (!m_Text.empty() && m_Text.back() == '\t')
        m_Text.pop_back();
    m_Text += "}";
    EndLine();
}

void FormattedString::EndLine()
{
    m_Text += "\n";
    Indent();
}

void FormattedString::Indent()
{
    m_Text.append(size_t(m_Depth), '\t');
}
