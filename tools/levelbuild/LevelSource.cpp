/*
 * Rewrites the compact level form into scene source, one line out for each line in. Each top-level
 * line is matched by its first word, checked, and rewritten as a scene node line. Blank and
 * comment lines, and accepted indented child lines, pass through unchanged. An error is recorded
 * with its line number and leaves an empty line, so numbering stays aligned. State carried from
 * line to line tracks whether a level line was seen, whether ropes were made or a visualizer
 * given, and whether the last top-level line may take children. Lines for a missing controller and
 * rope visualizer are appended.
 */
#include "tools/levelbuild/LevelSource.h"

#include "tools/common/SourceLine.h"

#include <cstdlib>
#include <vector>

namespace
{
// Accepts exactly one comma with a whole number on each side and appends a zero depth: "-1.5,2.25"
// becomes "-1.5,2.25,0", while "1,2,3", "1," and "a,2" are rejected.
bool ParsePosition(const std::string& word, std::string& position)
{
    const size_t comma = word.find(',');
    if (comma == std::string::npos || word.find(',', comma + 1) != std::string::npos)
        return false;
    for (const std::string& part : {word.substr(0, comma), word.substr(comma + 1)})
    {
        char* end = nullptr;
        std::strtod(part.c_str(), &end);
        if (part.empty() || *end != '\0')
            return false;
    }
    position = word + ",0";
    return true;
}

// A point of a wall or a rope's end: "<x>,<y>" as it is.
bool IsPoint(const std::string& word)
{
    std::string unused;
    return ParsePosition(word, unused);
}

// The words after the fixed ones, as they are (key=value).
std::string Rest(const std::vector<std::string>& words, size_t from)
{
    // Each word kept gets a leading space, so the result can be appended directly after the fixed
    // part of a node line.
    std::string rest;
    for (size_t i = from; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        // Quoted values keep their quotes in the scene source.
        const size_t equals = word.find('=');
        // Only the value is checked, from the '=' on. For example, a word Text=two words becomes
        // Text="two words", and a quote or backslash in the value is escaped.
        if (equals != std::string::npos && word.find_first_of(" #\"\\\n\t", equals) != std::string::npos)
        {
            std::string value;
            for (char c : word.substr(equals + 1))
                switch (c)
                {
                case '"': value += "\\\""; break;
                case '\\': value += "\\\\"; break;
                case '\n': value += "\\n"; break;
                case '\t': value += "\\t"; break;
                default: value += c;
                }
            rest += " " + word.substr(0, equals + 1) + "\"" + value + "\"";
        }
        else
            rest += " " + word;
    }
    return rest;
}

// A line kind whose last fixed word is the position; m_Usage is the message shown when a line of
// this kind does not match.
struct SForm
{
    const char* m_Word;
    size_t m_Fixed;       // words before the key=value ones, the first included
    const char* m_Usage;
};

// Food, animal, device and put take a template or species word before the position, so they have
// four fixed words; knot and nail use their own word as the template.
const SForm Forms[] = {
    {"food", 4, "food <name> <kind> <x>,<y> [key=value ...]"},
    {"knot", 3, "knot <name> <x>,<y> [key=value ...]"},
    {"nail", 3, "nail <name> <x>,<y> [key=value ...]"},
    {"animal", 4, "animal <name> <species> <x>,<y> eats=<kind> amount=<n> [key=value ...]"},
    {"device", 4, "device <name> <template> <x>,<y> [key=value ...]"},
    {"put", 4, "put <name> <template> <x>,<y> [key=value ...]"},
};
} // namespace

std::string LevelSource::ToSceneSource(const std::string& text, CDiagnostics& diagnostics)
{
    const std::vector<std::string> lines = CSourceLine::SplitLines(text);
    std::string scene;
    // controller records a level line, ropes an accepted rope line, and ropesDrawn a node line
    // that already adds a joints visualizer.
    bool controller = false;
    bool ropes = false, ropesDrawn = false;
    // Indented lines belong to the node line above them, which must be one that makes a node.
    bool childrenAllowed = false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Numbered from 1, matching the scene builder's reports, since output lines correspond one
        // to one.
        const int number = int(i) + 1;
        CSourceLine source;
        std::string error, out;
        // On a parse error out stays empty, so the blank line keeps later line numbers aligned.
        if (!source.Parse(lines[i], error))
            diagnostics.Error(number, error);
        else if (source.IsEmpty())
            out = lines[i];
        else if (source.GetIndent() > 0)
        {
            // Children are accepted only after a top-level line that produced a node; a rejected
            // parent clears the flag, so its children are reported too.
            if (childrenAllowed)
                out = lines[i];
            else
                diagnostics.Error(number, "an indented line belongs under a food, animal, device, put, wall or node line");
        }
        else
        {
            const std::vector<std::string>& words = source.GetWords();
            const std::string& what = words[0];
            const SForm* form = nullptr;
            for (const SForm& candidate : Forms)
                if (what == candidate.m_Word)
                    form = &candidate;
            childrenAllowed = false;
            std::string position;
            if (form)
            {
                const size_t at = form->m_Fixed - 1;
                // An '=' in words[1] means the name was left out, and "food Berry1 rowan" has
                // three words where four are needed; both cases report the usage.
                if (words.size() < form->m_Fixed || words[1].find('=') != std::string::npos)
                    diagnostics.Error(number, std::string("expected \"") + form->m_Usage + "\"");
                else if (!ParsePosition(words[at], position))
                    diagnostics.Error(number, "bad position \"" + words[at] + "\": expected <x>,<y> in world units");
                else
                {
                    const std::string& name = words[1];
                    const std::string rest = Rest(words, form->m_Fixed);
                    // For example, "food Berry1 rowan -1.5,2.25" becomes "<rowan> Berry1
                    // Body/Transform.Position=-1.5,2.25,0".
                    if (what == "food" || what == "device")
                        out = "<" + words[2] + "> " + name + " Body/Transform.Position=" + position + rest;
                    else if (what == "knot" || what == "nail")
                        out = "<" + what + "> " + name + " Body/Transform.Position=" + position + rest;
                    else if (what == "animal")
                    {
                        // The two settings every animal has get short names.
                        std::string settings;
                        // Each extra word is copied so that eats= and amount= can be renamed
                        // before quoting: "eats=rowan amount=2" becomes " FoodType=rowan
                        // Amount=2".
                        for (std::string word : std::vector<std::string>(words.begin() + long(form->m_Fixed), words.end()))
                        {
                            if (word.rfind("eats=", 0) == 0)
                                word = "FoodType=" + word.substr(5);
                            else if (word.rfind("amount=", 0) == 0)
                                word = "Amount=" + word.substr(7);
                            // Rest over a one-word list quotes that word in the same way as the
                            // other forms.
                            settings += Rest({word}, 0);
                        }
                        // Animals, like food, are placed by their body, which carries the rest of them.
                        out = "<eater_" + words[2] + "> " + name + " Body/Transform.Position=" + position + settings;
                    }
                    else
                        out = "<" + words[2] + "> " + name + " Transform.Position=" + position + rest;
                    // Only a node line that was built allows indented children after it.
                    childrenAllowed = true;
                }
            }
            else if (what == "strand")
            {
                // Two names make one strand link; the names are passed on as they are.
                if (words.size() < 3)
                    diagnostics.Error(number, "expected \"strand <name> <name> [<name> ...]\"");
                else
                    out = "strand" + Rest(words, 1);
            }
            else if (what == "wall")
            {
                // The points are the wall's outline in world units: the body stays at the origin.
                std::string points;
                // Points start at word 2, and the loop stops at the first key=value word or the
                // first word that is not a point.
                size_t w = 2;
                for (; w < words.size() && words[w].find('=') == std::string::npos; ++w)
                {
                    if (!IsPoint(words[w]))
                        break;
                    // Points are numbered from 0 with no depth added: "wall Log -3,1 0,2" gives "
                    // Points.0=-3,1 Points.1=0,2".
                    points += " Points." + std::to_string(w - 2) + "=" + words[w];
                }
                // Stopping on a word without '=' means a bad point, and w < 4 means fewer than two
                // points were read.
                if (w < words.size() && words[w].find('=') == std::string::npos)
                    diagnostics.Error(number, "bad point \"" + words[w] + "\": expected <x>,<y> in world units");
                else if (words.size() < 2 || words[1].find('=') != std::string::npos || w < 4)
                    diagnostics.Error(number, "expected \"wall <name> <x>,<y> <x>,<y> [<x>,<y> ...] [key=value ...]\"");
                else
                {
                    // Words from w on are the key=value settings, and Rest re-quotes them as in
                    // the other forms.
                    out = "CGOWallNode " + words[1] + " RenderPasses=Main3D Layer=1 BodyType=PBT_Static Transform.Position=0,0,0" + points +
                          Rest(words, w);
                    childrenAllowed = true;
                }
            }
            else if (what == "rope")
            {
                // The name and both ends must be plain words; an '=' in any of them means a
                // required word is missing.
                if (words.size() < 4 || words[1].find('=') != std::string::npos || words[2].find('=') != std::string::npos ||
                    words[3].find('=') != std::string::npos)
                    diagnostics.Error(number, "expected \"rope <name> <body or x,y> <body or x,y> [key=value ...]\"");
                else if (IsPoint(words[2]) && IsPoint(words[3]))
                    diagnostics.Error(number, "a rope between two fixed points holds nothing: one end must be a body");
                else
                {
                    // A fixed end hangs from the world's ground body, whose local points are world points.
                    out = "CPhysicsDistanceJoint2DNode " + words[1];
                    // Each end becomes an offset when it is a point or a body reference otherwise:
                    // "rope R2 -2,6 Cone" gives " Offset1=-2,6 Body2=@Cone".
                    for (int end = 1; end <= 2; ++end)
                    {
                        const std::string& word = words[size_t(end) + 1];
                        out += IsPoint(word) ? " Offset" + std::to_string(end) + "=" + word
                                             : " Body" + std::to_string(end) + "=@" + word;
                    }
                    out += Rest(words, 4);
                    // Recorded so that a joints visualizer is appended at the end when no node
                    // line supplied one.
                    ropes = true;
                }
            }
            else if (what == "level")
            {
                // A second level line is reported but still converted, so it still yields a
                // controller line.
                if (controller)
                    diagnostics.Error(number, "a second \"level\" line");
                controller = true;
                std::string settings;
                for (size_t w = 1; w < words.size(); ++w)
                {
                    const std::string& word = words[w];
                    // Only timeout and rope are known: "level timeout=60 rope=thin" gives "
                    // TimeOut=60 Texture=thin". Any other word is reported and left out of the
                    // line.
                    if (word.rfind("timeout=", 0) == 0)
                        settings += " TimeOut=" + word.substr(8);
                    else if (word.rfind("rope=", 0) == 0)
                        settings += " Texture=" + word.substr(5);
                    else
                        diagnostics.Error(number, "unknown level setting \"" + word + "\" (timeout=<seconds>, rope=<texture>)");
                }
                out = "CGOWebControllerGame Controller RenderPasses=Main3D Layer=1" + settings;
            }
            else if (what == "node")
            {
                if (words.size() < 3)
                    diagnostics.Error(number, "expected \"node <class> <name> [key=value ...]\"");
                else
                {
                    // Copies the raw text after the leading word "node", so its own quoting
                    // survives; a top-level line has no indent, so the first "node" found is that
                    // word.
                    out = lines[i].substr(lines[i].find("node") + 4);
                    out = out.substr(out.find_first_not_of(' '));
                    // A CGOJointsVisualizer written by hand takes the place of the appended one.
                    ropesDrawn = ropesDrawn || words[1] == "CGOJointsVisualizer";
                    childrenAllowed = true;
                }
            }
            else
                diagnostics.Error(number, "unknown line \"" + what +
                                              "\" (level, food, knot, nail, strand, animal, device, put, wall, rope, node)");
        }
        // Every input line adds exactly one output line, which is empty for an error.
        scene += out + "\n";
    }
    // The appended lines come after all source lines, so they never shift the line numbers in
    // reports.
    if (!controller)
        scene += "CGOWebControllerGame Controller RenderPasses=Main3D Layer=1\n";
    // Ropes are drawn by one visualizer beside them, under the props they hold.
    if (ropes && !ropesDrawn)
        scene += "CGOJointsVisualizer Ropes RenderPasses=Main3D Layer=1 Texture=rope_fat Width=0.15\n";
    return scene;
}
