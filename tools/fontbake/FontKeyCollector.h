#pragma once
#include <set>
#include <string>

// The font keys a scene source uses: every text node's face, size and style resolved the way the
// engine resolves them (legacy faces, defaults), and every formatted-text node's default font.
class CFontKeyCollector
{
public:
    // Adds the keys of one scene source (content/scenes/*.scene).
    void AddScene(const std::string& source);
    void AddKey(const std::string& key) { m_Keys.insert(key); }
    const std::set<std::string>& GetKeys() const { return m_Keys; }

private:
    std::set<std::string> m_Keys;
};
