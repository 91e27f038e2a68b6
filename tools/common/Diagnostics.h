#pragma once
#include <string>
#include <vector>

// The error list of one source file, each line "file:line: message" as editors and build logs expect.
// A tool collects every error of a file before it gives up, so one run reports them all.
class CDiagnostics
{
public:
    explicit CDiagnostics(std::string file) : m_File(std::move(file)) {}

    void Error(int line, const std::string& message);
    // An error about the file as a whole (no line).
    void FileError(const std::string& message);

    // Takes over the lines of another list (already "file:line: message").
    void Append(const CDiagnostics& other) { m_Lines.insert(m_Lines.end(), other.m_Lines.begin(), other.m_Lines.end()); }

    bool HasErrors() const { return !m_Lines.empty(); }
    const std::vector<std::string>& GetLines() const { return m_Lines; }
    const std::string& GetFile() const { return m_File; }
    // Every line, each ending in a newline.
    std::string Text() const;

private:
    std::string m_File;
    std::vector<std::string> m_Lines;
};
