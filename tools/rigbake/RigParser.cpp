/*
 * Turns rig source text into an SRig one line at a time and reports each problem to the shared
 * diagnostics, so one run can report many errors. Unindented lines are keywords: they set rig
 * fields, add a part, or open a pose or an animation. m_Block holds the open block, and it decides
 * whether the indented lines that follow are read as pose entries or as animation keys. Small word
 * readers report their own errors and return whether they succeeded, so callers mostly just
 * combine those results. Checks that need the whole file run after the last line: missing header
 * lines, atlas bounds, parent links and empty animations.
 */
#include "tools/rigbake/RigParser.h"

#include "tools/common/SourceLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Formats a time for messages with %g, so 1.5 becomes "1.5 s" and 2 becomes "2 s".
std::string Seconds(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g s", value);
    return text;
}

// Reports the expected form and returns false unless the line has exactly count words; words[0] is
// the keyword itself, so "fps 12" counts as two.
bool ExpectCount(CDiagnostics& diagnostics, int line, const std::vector<std::string>& words, size_t count,
                 const char* form)
{
    if (words.size() == count)
        return true;
    diagnostics.Error(line, std::string("expected \"") + form + "\"");
    return false;
}
} // namespace

// Accepts only a word that strtod consumes entirely and that is finite: "1.5" passes, while
// "1.5x", "inf" and "nan" are reported. The empty check is needed because strtod on an empty word
// leaves end on the terminator.
bool CRigParser::Number(int line, const std::string& word, const char* what, float& value)
{
    char* end = nullptr;
    const double parsed = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0' || !std::isfinite(parsed))
    {
        m_Diagnostics.Error(line, "bad " + std::string(what) + " " + Quoted(word) + ": expected a number");
        return false;
    }
    value = float(parsed);
    return true;
}

// Works like Number but for base-10 integers in [low, high]; the message quotes the range, e.g.
// "expected a whole number from 1 to 255" for fps.
bool CRigParser::Whole(int line, const std::string& word, const char* what, int low, int high, int& value)
{
    char* end = nullptr;
    // strtol sets errno only on overflow, so it is cleared first to avoid reading a stale value.
    errno = 0;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno != 0 || parsed < low || parsed > high)
    {
        m_Diagnostics.Error(line, "bad " + std::string(what) + " " + Quoted(word) + ": expected a whole number from " +
                                      std::to_string(low) + " to " + std::to_string(high));
        return false;
    }
    value = int(parsed);
    return true;
}

// Maps an ease word by an exact, case-sensitive match against the table; when nothing matches,
// ease is left unchanged.
bool CRigParser::Ease(int line, const std::string& word, ERigEase& ease)
{
    static const struct
    {
        const char* name;
        ERigEase ease;
    } s_Eases[] = {{"linear", ERigEase::Linear}, {"in", ERigEase::In}, {"out", ERigEase::Out},
                   {"inout", ERigEase::InOut}, {"step", ERigEase::Step}};
    for (const auto& known : s_Eases)
        if (word == known.name)
        {
            ease = known.ease;
            return true;
        }
    m_Diagnostics.Error(line, "bad ease " + Quoted(word) + ": expected linear, in, out, inout or step");
    return false;
}

// Reads the words from first on as options, reporting each bad one and carrying on so all are
// reported in one pass. Each word splits at its first '='. "hidden" must stand bare, while ease,
// image and layer need the '=', so a bare "layer" is unknown. easeGiven ends as the result of the
// last ease= word.
bool CRigParser::Options(int line, const std::vector<std::string>& words, size_t first, const SRig& rig, SRigKey& key,
                         bool& easeGiven)
{
    bool valid = true;
    for (size_t i = first; i < words.size(); ++i)
    {
        const std::string& word = words[i];
        const size_t equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        if (word == "hidden")
            key.m_Hidden = true;
        else if (name == "ease" && equals != std::string::npos)
        {
            easeGiven = Ease(line, value, key.m_Ease);
            // The reader call comes before valid so it still runs after an earlier failure.
            valid = easeGiven && valid;
        }
        else if (name == "image" && equals != std::string::npos)
        {
            // FindPart searches the parts added so far, so only parts declared above this line are
            // found.
            key.m_Image = rig.FindPart(value);
            if (key.m_Image < 0)
            {
                m_Diagnostics.Error(line, "unknown image part " + Quoted(value));
                valid = false;
            }
        }
        else if (name == "layer" && equals != std::string::npos)
            valid = Whole(line, value, "layer", -99, 99, key.m_Layer) && valid;
        else
        {
            m_Diagnostics.Error(line, "unknown option " + Quoted(word) + " (expected ease=, image=, layer= or hidden)");
            valid = false;
        }
    }
    return valid;
}

// Callers check the word count first, since four consecutive words are read unchecked. The single
// '&' runs every reader, so each bad number gets its own report. A scale without a comma sets both
// axes: "2" gives 2,2 and "1,-1" gives 1 and -1.
bool CRigParser::Placement(int line, const std::vector<std::string>& words, size_t first, SRigKey& key)
{
    bool valid = Number(line, words[first], "x", key.m_X) & Number(line, words[first + 1], "y", key.m_Y) &
                 Number(line, words[first + 2], "rotation", key.m_Rotation);
    const std::string& scale = words[first + 3];
    const size_t comma = scale.find(',');
    if (comma == std::string::npos)
    {
        valid = Number(line, scale, "scale", key.m_ScaleX) && valid;
        key.m_ScaleY = key.m_ScaleX;
    }
    else
        valid = Number(line, scale.substr(0, comma), "scale x", key.m_ScaleX) &
                    Number(line, scale.substr(comma + 1), "scale y", key.m_ScaleY) &&
                valid;
    return valid;
}

// Line numbers start at 1. A line the tokenizer rejects is reported and skipped, and lines it
// calls empty are ignored.
bool CRigParser::Parse(const std::string& text, SRig& rig)
{
    const std::vector<std::string> lines = CSourceLine::SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int line = int(i) + 1;
        CSourceLine source;
        std::string error;
        if (!source.Parse(lines[i], error))
        {
            m_Diagnostics.Error(line, error);
            continue;
        }
        if (source.IsEmpty())
            continue;
        const std::vector<std::string>& words = source.GetWords();
        // Indented lines belong to the last opened block. A pose reads them as entries; anything
        // else goes to ParseKey, which reports them unless an animation is open.
        if (source.GetIndent() > 0)
        {
            if (m_Block == EBlock::Pose)
                ParsePoseEntry(line, words, rig);
            else
                ParseKey(line, words, rig);
            continue;
        }
        // Any unindented line first closes the current block. A keyword line that fails therefore
        // leaves the indented lines after it reported as misplaced, not attached to an older
        // block.
        m_Block = EBlock::None;
        const std::string& keyword = words[0];
        if (keyword == "atlas")
        {
            if (!ExpectCount(m_Diagnostics, line, words, 4, "atlas <texture> <width> <height>"))
                continue;
            // The atlas counts as given once the word count is right, even if a size is bad; the
            // part bounds check below guards on positive sizes separately.
            rig.m_Atlas = words[1];
            m_AtlasLine = line;
            Whole(line, words[2], "atlas width", 1, 8192, rig.m_AtlasWidth);
            Whole(line, words[3], "atlas height", 1, 8192, rig.m_AtlasHeight);
        }
        else if (keyword == "size")
        {
            if (!ExpectCount(m_Diagnostics, line, words, 3, "size <width> <height>"))
                continue;
            m_SizeLine = line;
            // The && keeps the positivity check from running on a value that failed to parse.
            if (Number(line, words[1], "width", rig.m_Width) && rig.m_Width <= 0.0f)
                m_Diagnostics.Error(line, "the motion width must be above 0");
            if (Number(line, words[2], "height", rig.m_Height) && rig.m_Height <= 0.0f)
                m_Diagnostics.Error(line, "the motion height must be above 0");
        }
        else if (keyword == "fps")
        {
            // m_FpsLine becomes -1 on a bad rate, so the file-level "no fps line" error is not
            // added on top of this line's own error.
            if (ExpectCount(m_Diagnostics, line, words, 2, "fps <frames per second>"))
                m_FpsLine = Whole(line, words[1], "frame rate", 1, 255, rig.m_Fps) ? line : -1;
        }
        else if (keyword == "worldscale")
        {
            if (ExpectCount(m_Diagnostics, line, words, 2, "worldscale <factor>") &&
                Number(line, words[1], "world scale", rig.m_WorldScale) && rig.m_WorldScale <= 0.0f)
                m_Diagnostics.Error(line, "the world scale must be above 0");
        }
        else if (keyword == "ease")
        {
            // Sets the default ease for keys read after this line. A pose line takes the default
            // in force at its animation key, not the one in force when the pose was declared.
            if (ExpectCount(m_Diagnostics, line, words, 2, "ease <linear|in|out|inout|step>"))
                Ease(line, words[1], m_DefaultEase);
        }
        else if (keyword == "part")
            ParsePart(line, words, rig);
        else if (keyword == "pose")
            ParsePose(line, words, rig);
        else if (keyword == "animation")
        {
            if (!ExpectCount(m_Diagnostics, line, words, 3, "animation <name> <length in seconds>"))
                continue;
            // A duplicate, an empty name or a bad length is reported, but the animation is still
            // added and opened, so its keys are checked too.
            SRigAnimation animation;
            animation.m_Name = words[1];
            animation.m_Line = line;
            for (const SRigAnimation& other : rig.m_Animations)
                if (other.m_Name == animation.m_Name)
                    m_Diagnostics.Error(line, "animation " + Quoted(animation.m_Name) + " is declared twice (first at line " +
                                                  std::to_string(other.m_Line) + ")");
            if (animation.m_Name.empty())
                m_Diagnostics.Error(line, "an animation needs a name");
            if (Number(line, words[2], "length", animation.m_Length) && animation.m_Length <= 0.0f)
                m_Diagnostics.Error(line, "the length of an animation must be above 0");
            rig.m_Animations.push_back(animation);
            m_Block = EBlock::Animation;
        }
        else
            m_Diagnostics.Error(line, "unknown keyword " + Quoted(keyword) +
                                          " (expected atlas, size, fps, worldscale, ease, part, pose or animation)");
    }

    // Checks that need the whole file.
    if (m_AtlasLine == 0)
        m_Diagnostics.FileError("no \"atlas\" line");
    // Zero means the header line never appeared; -1 for fps means it appeared but was bad and was
    // already reported.
    if (m_SizeLine == 0)
        m_Diagnostics.FileError("no \"size\" line");
    if (m_FpsLine == 0)
        m_Diagnostics.FileError("no \"fps\" line");
    if (rig.m_Animations.empty())
        m_Diagnostics.FileError("no animation");
    // Each rectangle must fit the atlas: x 96 with width 64 in a 128-wide atlas reaches 160 and is
    // reported. The check is skipped without an atlas line, or when either atlas size is not
    // positive.
    for (const SRigPart& part : rig.m_Parts)
        if (m_AtlasLine > 0 && rig.m_AtlasWidth > 0 && rig.m_AtlasHeight > 0 &&
            (part.m_X + part.m_Width > rig.m_AtlasWidth || part.m_Y + part.m_Height > rig.m_AtlasHeight))
            m_Diagnostics.Error(part.m_Line, "part " + Quoted(part.m_Name) + " reaches outside the " +
                                                 std::to_string(rig.m_AtlasWidth) + " x " +
                                                 std::to_string(rig.m_AtlasHeight) + " atlas");
    // Parents are resolved only now, after all parts are read, so a parent may be declared after
    // its child.
    ResolveParents(rig);
    // A pose line whose pose has no entries adds no track, so such an animation also counts as
    // having no keys.
    for (const SRigAnimation& animation : rig.m_Animations)
        if (animation.m_Tracks.empty())
            m_Diagnostics.Error(animation.m_Line, "animation " + Quoted(animation.m_Name) + " has no keys");
    // The result reflects every error in the shared diagnostics, including any reported before
    // this call.
    return !m_Diagnostics.HasErrors();
}

// Needs 8 words, or 9 with a trailing parent=<name>. The parent name is only stored here and is
// resolved at the end of Parse.
void CRigParser::ParsePart(int line, const std::vector<std::string>& words, SRig& rig)
{
    const char* form = "part <name> <x> <y> <width> <height> <pivot x> <pivot y> [parent=<part>]";
    if (words.size() != 8 && words.size() != 9)
    {
        // Called with 8 only to report the form, since the count is already known to differ.
        ExpectCount(m_Diagnostics, line, words, 8, form);
        return;
    }
    SRigPart part;
    part.m_Name = words[1];
    part.m_Line = line;
    // A part with this name could never be keyed, because ParseKey treats "pose" as the first word
    // of a pose line.
    if (part.m_Name == "pose")
        m_Diagnostics.Error(line, "\"pose\" cannot name a part: key lines starting with it place a pose");
    // A duplicate is reported but is still added when its fields are valid; Parse then fails
    // because an error was reported.
    if (rig.FindPart(part.m_Name) >= 0)
        m_Diagnostics.Error(line, "part " + Quoted(part.m_Name) + " is declared twice (first at line " +
                                      std::to_string(rig.m_Parts[rig.FindPart(part.m_Name)].m_Line) + ")");
    // The single '&' runs every reader, so all bad fields are reported at once.
    bool valid = Whole(line, words[2], "x", 0, 8191, part.m_X) & Whole(line, words[3], "y", 0, 8191, part.m_Y) &
                 Whole(line, words[4], "width", 1, 8192, part.m_Width) &
                 Whole(line, words[5], "height", 1, 8192, part.m_Height) &
                 Number(line, words[6], "pivot x", part.m_PivotX) & Number(line, words[7], "pivot y", part.m_PivotY);
    if (words.size() == 9)
    {
        // "parent=" with nothing after it is rejected like any other ninth word.
        if (words[8].compare(0, 7, "parent=") == 0 && words[8].size() > 7)
            part.m_ParentName = words[8].substr(7);
        else
        {
            m_Diagnostics.Error(line, std::string("expected \"") + form + "\"");
            valid = false;
        }
    }
    // An invalid part is left out, so later lines that name it also report an unknown part.
    if (valid)
        rig.m_Parts.push_back(part);
}

// Looks up each parent name. An unknown one is reported and m_Parent takes FindPart's negative
// result; cycles are then checked.
void CRigParser::ResolveParents(SRig& rig)
{
    for (SRigPart& part : rig.m_Parts)
        if (!part.m_ParentName.empty())
        {
            part.m_Parent = rig.FindPart(part.m_ParentName);
            if (part.m_Parent < 0)
                m_Diagnostics.Error(part.m_Line, "unknown parent " + Quoted(part.m_ParentName) + " of part " +
                                                     Quoted(part.m_Name));
        }
    // Walking up more steps than there are parts means the chain comes back on itself.
    for (const SRigPart& part : rig.m_Parts)
    {
        // A chain without a cycle reaches a negative parent within as many steps as there are
        // parts. With a→b and b→a (2 parts), the walk from a goes b, a, b, a and stops after 3
        // steps, still on a part, so it is reported.
        int at = part.m_Parent;
        size_t steps = 0;
        while (at >= 0 && steps <= rig.m_Parts.size())
        {
            at = rig.m_Parts[size_t(at)].m_Parent;
            ++steps;
        }
        if (at >= 0)
            m_Diagnostics.Error(part.m_Line, "part " + Quoted(part.m_Name) + " is its own ancestor");
    }
}

// Opens a pose, optionally starting from a copy of an earlier pose's entries. A duplicate name or
// an unknown base returns before m_Block is set, so the entries that follow are reported rather
// than added to the previous pose.
void CRigParser::ParsePose(int line, const std::vector<std::string>& words, SRig& rig)
{
    if (words.size() != 2 && words.size() != 3)
    {
        m_Diagnostics.Error(line, "expected \"pose <name> [<pose it starts from>]\"");
        return;
    }
    SRigPose pose;
    pose.m_Name = words[1];
    pose.m_Line = line;
    const int existing = rig.FindPose(pose.m_Name);
    if (existing >= 0)
    {
        m_Diagnostics.Error(line, "pose " + Quoted(pose.m_Name) + " is declared twice (first at line " +
                                      std::to_string(rig.m_Poses[size_t(existing)].m_Line) + ")");
        return;
    }
    if (words.size() == 3)
    {
        const int base = rig.FindPose(words[2]);
        if (base < 0)
        {
            m_Diagnostics.Error(line, "unknown pose " + Quoted(words[2]) + " (poses are declared before their use)");
            return;
        }
        pose.m_Entries = rig.m_Poses[size_t(base)].m_Entries;
    }
    rig.m_Poses.push_back(pose);
    // m_PoseParts tracks only the parts placed by this pose's own lines, so each inherited entry
    // may be overridden once.
    m_PoseParts.clear();
    m_Block = EBlock::Pose;
}

// The open pose is rig.m_Poses.back(), because m_Block becomes Pose only right after ParsePose
// appends it.
void CRigParser::ParsePoseEntry(int line, const std::vector<std::string>& words, SRig& rig)
{
    if (words.size() < 5)
    {
        m_Diagnostics.Error(line, "expected \"<part> <x> <y> <rotation> <scale> [options]\"");
        return;
    }
    const int part = rig.FindPart(words[0]);
    if (part < 0)
    {
        m_Diagnostics.Error(line, "unknown part " + Quoted(words[0]) + " (parts are declared before the poses)");
        return;
    }
    for (int seen : m_PoseParts)
        if (seen == part)
        {
            m_Diagnostics.Error(line, "part " + Quoted(words[0]) + " appears twice in pose " +
                                          Quoted(rig.m_Poses.back().m_Name));
            return;
        }
    SRigKey key;
    key.m_Line = line;
    bool easeGiven = false;
    // Both readers run before the result is tested; on any error the part is not marked as placed.
    if (!(Placement(line, words, 1, key) & Options(line, words, 5, rig, key, easeGiven)))
        return;
    m_PoseParts.push_back(part);
    SRigPose& pose = rig.m_Poses.back();
    // An entry copied from the base pose is replaced in place and keeps its position in the list;
    // otherwise the part is appended.
    if (SRigPose::SEntry* inherited = pose.Find(part))
        inherited->m_Key = key;
    else
        pose.m_Entries.push_back({part, key});
}

// Handles an indented line under an animation: either a pose line that expands to one key per pose
// entry, or a part's own key.
void CRigParser::ParseKey(int line, const std::vector<std::string>& words, SRig& rig)
{
    if (rig.m_Animations.empty() || m_Block != EBlock::Animation)
    {
        m_Diagnostics.Error(line, "bad indentation: keys belong under an \"animation\" line");
        return;
    }
    SRigAnimation& animation = rig.m_Animations.back();
    // "pose" as the first word always means a pose line, which is why ParsePart rejects a part of
    // that name.
    if (words[0] == "pose")
    {
        if (words.size() != 3 && words.size() != 4)
        {
            m_Diagnostics.Error(line, "expected \"pose <time> <pose> [ease=<kind>]\"");
            return;
        }
        SRigKey timing;
        bool easeGiven = false;
        // Options accepts every option here, but only the time and ease of timing reach the keys.
        // InAnimation runs only when both readers succeeded.
        if (!(Number(line, words[1], "time", timing.m_Time) & Options(line, words, 3, rig, timing, easeGiven)) ||
            !InAnimation(line, timing.m_Time, animation))
            return;
        const int pose = rig.FindPose(words[2]);
        if (pose < 0)
        {
            m_Diagnostics.Error(line, "unknown pose " + Quoted(words[2]));
            return;
        }
        for (const SRigPose::SEntry& entry : rig.m_Poses[size_t(pose)].m_Entries)
        {
            SRigKey key = entry.m_Key;
            key.m_Time = timing.m_Time;
            // The pose entry's own ease is replaced: an ease= on the pose line wins, otherwise the
            // default in force at this line is used.
            key.m_Ease = easeGiven ? timing.m_Ease : m_DefaultEase;
            // Marks the key as made by a pose, so a part's own key at the same time can replace it
            // in AddKey.
            key.m_FromPose = true;
            key.m_Line = line;
            AddKey(line, rig.m_Parts[size_t(entry.m_Part)].m_Name, entry.m_Part, key, animation);
        }
        return;
    }
    // Fewer than six words is reported with the shortest form; any extra words are read as
    // options.
    if (words.size() < 6)
    {
        ExpectCount(m_Diagnostics, line, words, 6, "<part> <time> <x> <y> <rotation> <scale>");
        return;
    }
    const int part = rig.FindPart(words[0]);
    if (part < 0)
    {
        m_Diagnostics.Error(line, "unknown part " + Quoted(words[0]) + " (parts are declared before the animations)");
        return;
    }
    SRigKey key;
    key.m_Line = line;
    // The default is set before Options runs, so an ease= option overrides it.
    key.m_Ease = m_DefaultEase;
    bool easeGiven = false;
    // The single '&' runs all three readers; the time range is checked only when all of them
    // succeed.
    const bool valid = Number(line, words[1], "time", key.m_Time) & Placement(line, words, 2, key) &
                       Options(line, words, 6, rig, key, easeGiven);
    if (valid && InAnimation(line, key.m_Time, animation))
        AddKey(line, words[0], part, key, animation);
}

// Both ends are included: 0 and the length itself are accepted, e.g. 1.0 in a 1.0 s animation.
bool CRigParser::InAnimation(int line, float time, const SRigAnimation& animation)
{
    if (time >= 0.0f && time <= animation.m_Length)
        return true;
    m_Diagnostics.Error(line, "key time " + Seconds(time) + " lies outside the animation (0 to " +
                                  Seconds(animation.m_Length) + ")");
    return false;
}

// Appends a key to the part's track, creating the track at that part's first key. Times must
// strictly increase within a track, with one exception below.
void CRigParser::AddKey(int line, const std::string& name, int part, const SRigKey& key, SRigAnimation& animation)
{
    SRigTrack* track = nullptr;
    for (SRigTrack& existing : animation.m_Tracks)
        if (existing.m_Part == part)
            track = &existing;
    if (!track)
    {
        animation.m_Tracks.push_back({part, {}});
        track = &animation.m_Tracks.back();
    }
    if (!track->m_Keys.empty())
    {
        // E.g. "pose 0.5 stand" followed by "head 0.5 ..." replaces head's pose key. The reverse
        // order, or two pose lines at the same time, fails the order check.
        SRigKey& last = track->m_Keys.back();
        // A part's own key refines the pose placed at the same moment.
        if (key.m_Time == last.m_Time && last.m_FromPose && !key.m_FromPose)
        {
            last = key;
            return;
        }
        // Equal times are rejected too, so the times in each track strictly increase.
        if (key.m_Time <= last.m_Time)
        {
            m_Diagnostics.Error(line, "keys of part " + Quoted(name) + " must be in time order: " + Seconds(key.m_Time) +
                                          " does not follow " + Seconds(last.m_Time) + " (line " +
                                          std::to_string(last.m_Line) + ")");
            return;
        }
    }
    track->m_Keys.push_back(key);
}
