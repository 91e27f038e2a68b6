/*
 * Scans scene source lines for text nodes and turns each into the font key the engine would load,
 * collecting them in a set so each key is baked once. Lines that fail to parse and lines of other
 * classes are skipped. Values come from the line's key=value words.
 */
#include "tools/fontbake/FontKeyCollector.h"

#include "gui/FontResource.h"
#include "gui/TextNode.h"
#include "tools/common/SourceLine.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace
{
// A missing key gives the fallback, and a present but non-numeric value gives 0 through atoi.
int Number(const std::map<std::string, std::string>& values, const char* name, int fallback)
{
    auto found = values.find(name);
    return found == values.end() ? fallback : std::atoi(found->second.c_str());
}

// Only the literal values "true" and "1" count as set.
bool Flag(const std::map<std::string, std::string>& values, const char* name)
{
    auto found = values.find(name);
    return found != values.end() && (found->second == "true" || found->second == "1");
}
} // namespace

void CFontKeyCollector::AddScene(const std::string& source)
{
    for (const std::string& text : CSourceLine::SplitLines(source))
    {
        CSourceLine line;
        std::string error;
        if (!line.Parse(text, error) || line.GetWords().empty())
            continue; // scenebuild reports broken lines
        const std::vector<std::string>& words = line.GetWords();
        const std::string& cls = words[0];
        if (cls != "CTextNode" && cls != "CFormattedTextNode")
            continue;
        std::map<std::string, std::string> values;
        for (size_t i = 1; i < words.size(); ++i)
        {
            // Words without '=' are ignored, and a repeated key keeps its last value. Splitting at
            // the first '=' keeps any later '=' inside the value.
            const size_t eq = words[i].find('=');
            if (eq != std::string::npos)
                values[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        std::string face = values.count("Font") ? values["Font"] : std::string();
        if (cls == "CFormattedTextNode")
        {
            const int size = Number(values, "Size", 10);
            // Formatted text defaults to face "bellgot" and size 10, with no outline, and forces
            // autohint at sizes of 10 or less: Size=12 gives autohint off, Size=8 on.
            m_Keys.insert(CFontResource::MakeKey(face.empty() ? "bellgot" : face, size, 0, false, size <= 10));
            continue;
        }
        // A missing size or outline is passed as 0 and left to ResolveFontKey; the cast keeps only
        // 16 bits, so 70000 becomes 4464.
        unsigned short size = (unsigned short)Number(values, "Size", 0);
        unsigned short outline = (unsigned short)Number(values, "Outline", 0);
        bool autohint = Flag(values, "ForceAutohint");
        m_Keys.insert(CTextNode::ResolveFontKey(face, size, outline, Flag(values, "BlackOutline"), autohint));
    }
}
