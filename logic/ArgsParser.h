#pragma once
#include <string>
#include <vector>

class CNode;

// The arguments of one action line: the text after the first ":" split at every "," with nothing
// trimmed (spaces belong to names and fields). Numbers are scanned as printf would print them ("%f",
// "%d", "%u"); a field that is missing or does not scan reads as 0 and marks the parser as failed, so a
// factory can refuse a malformed line with one check. Main thread only.
class ArgsParser
{
public:
    // Null or empty text gives no fields.
    explicit ArgsParser(const char* args);

    unsigned GetNumArgs() const { return unsigned(m_Fields.size()); }
    // Empty beyond the count.
    const std::string& GetString(unsigned index) const;
    float GetFloat(unsigned index);
    int GetInt(unsigned index);
    unsigned GetUInt(unsigned index);
    // False only when the field is exactly "false".
    bool GetBool(unsigned index);
    // The default when the field is missing.
    bool GetOptionalBool(unsigned index, bool defaultValue) const;
    // A node reference: "$path" below the world's content parent (or root), "@" the current runner's
    // owner, "@.path" below that owner, else a node handle (CppActionManager::GetNodeHandle). Null, with
    // a log line, when it names no live node.
    CNode* GetNode(unsigned index);

    // The text as given (for log lines).
    const std::string& GetText() const { return m_Text; }
    // A field read so far was missing or not a number.
    bool Failed() const { return m_Failed; }

private:
    std::string m_Text;
    std::vector<std::string> m_Fields;
    bool m_Failed = false;
};
