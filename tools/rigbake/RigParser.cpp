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

std::string Seconds(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g s", value);
    return text;
}

bool ExpectCount(CDiagnostics& diagnostics, int line, const std::vector<std::string>& words, size_t count,
                 const char* form)
{
    if (words.size() == count)
        return true;
    diagnostics.Error(line, std::string("expected \"") + form + "\"");
    return false;
}
} // namespace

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

bool CRigParser::Whole(int line, const std::string& word, const char* what, int low, int high, int& value)
{
    char* end = nullptr;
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
        if (source.GetIndent() > 0)
        {
            ParseKey(line, words, rig);
            continue;
        }
        const std::string& keyword = words[0];
        if (keyword == "atlas")
        {
            if (!ExpectCount(m_Diagnostics, line, words, 4, "atlas <texture> <width> <height>"))
                continue;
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
            if (Number(line, words[1], "width", rig.m_Width) && rig.m_Width <= 0.0f)
                m_Diagnostics.Error(line, "the motion width must be above 0");
            if (Number(line, words[2], "height", rig.m_Height) && rig.m_Height <= 0.0f)
                m_Diagnostics.Error(line, "the motion height must be above 0");
        }
        else if (keyword == "fps")
        {
            if (ExpectCount(m_Diagnostics, line, words, 2, "fps <frames per second>"))
                m_FpsLine = Whole(line, words[1], "frame rate", 1, 255, rig.m_Fps) ? line : -1;
        }
        else if (keyword == "worldscale")
        {
            if (ExpectCount(m_Diagnostics, line, words, 2, "worldscale <factor>") &&
                Number(line, words[1], "world scale", rig.m_WorldScale) && rig.m_WorldScale <= 0.0f)
                m_Diagnostics.Error(line, "the world scale must be above 0");
        }
        else if (keyword == "part")
        {
            if (!ExpectCount(m_Diagnostics, line, words, 8, "part <name> <x> <y> <width> <height> <pivot x> <pivot y>"))
                continue;
            SRigPart part;
            part.m_Name = words[1];
            part.m_Line = line;
            if (rig.FindPart(part.m_Name) >= 0)
                m_Diagnostics.Error(line, "part " + Quoted(part.m_Name) + " is declared twice (first at line " +
                                              std::to_string(rig.m_Parts[rig.FindPart(part.m_Name)].m_Line) + ")");
            bool valid = Whole(line, words[2], "x", 0, 8191, part.m_X) & Whole(line, words[3], "y", 0, 8191, part.m_Y) &
                         Whole(line, words[4], "width", 1, 8192, part.m_Width) &
                         Whole(line, words[5], "height", 1, 8192, part.m_Height) &
                         Number(line, words[6], "pivot x", part.m_PivotX) & Number(line, words[7], "pivot y", part.m_PivotY);
            if (valid)
                rig.m_Parts.push_back(part);
        }
        else if (keyword == "animation")
        {
            if (!ExpectCount(m_Diagnostics, line, words, 3, "animation <name> <length in seconds>"))
                continue;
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
        }
        else
            m_Diagnostics.Error(line, "unknown keyword " + Quoted(keyword) +
                                          " (expected atlas, size, fps, worldscale, part or animation)");
    }

    // Checks that need the whole file.
    if (m_AtlasLine == 0)
        m_Diagnostics.FileError("no \"atlas\" line");
    if (m_SizeLine == 0)
        m_Diagnostics.FileError("no \"size\" line");
    if (m_FpsLine == 0)
        m_Diagnostics.FileError("no \"fps\" line");
    if (rig.m_Animations.empty())
        m_Diagnostics.FileError("no animation");
    for (const SRigPart& part : rig.m_Parts)
        if (m_AtlasLine > 0 && rig.m_AtlasWidth > 0 && rig.m_AtlasHeight > 0 &&
            (part.m_X + part.m_Width > rig.m_AtlasWidth || part.m_Y + part.m_Height > rig.m_AtlasHeight))
            m_Diagnostics.Error(part.m_Line, "part " + Quoted(part.m_Name) + " reaches outside the " +
                                                 std::to_string(rig.m_AtlasWidth) + " x " +
                                                 std::to_string(rig.m_AtlasHeight) + " atlas");
    for (const SRigAnimation& animation : rig.m_Animations)
        if (animation.m_Tracks.empty())
            m_Diagnostics.Error(animation.m_Line, "animation " + Quoted(animation.m_Name) + " has no keys");
    return !m_Diagnostics.HasErrors();
}

void CRigParser::ParseKey(int line, const std::vector<std::string>& words, SRig& rig)
{
    if (rig.m_Animations.empty())
    {
        m_Diagnostics.Error(line, "bad indentation: keys belong under an \"animation\" line");
        return;
    }
    if (!ExpectCount(m_Diagnostics, line, words, 6, "<part> <time> <x> <y> <rotation> <scale>"))
        return;
    SRigAnimation& animation = rig.m_Animations.back();
    const int part = rig.FindPart(words[0]);
    if (part < 0)
    {
        m_Diagnostics.Error(line, "unknown part " + Quoted(words[0]) + " (parts are declared before the animations)");
        return;
    }
    SRigKey key;
    key.m_Line = line;
    bool valid = Number(line, words[1], "time", key.m_Time) & Number(line, words[2], "x", key.m_X) &
                 Number(line, words[3], "y", key.m_Y) & Number(line, words[4], "rotation", key.m_Rotation);
    const std::string& scale = words[5];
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
    if (!valid)
        return;
    if (key.m_Time < 0.0f || key.m_Time > animation.m_Length)
    {
        m_Diagnostics.Error(line, "key time " + Seconds(key.m_Time) + " lies outside the animation (0 to " +
                                      Seconds(animation.m_Length) + ")");
        return;
    }
    SRigTrack* track = nullptr;
    for (SRigTrack& existing : animation.m_Tracks)
        if (existing.m_Part == part)
            track = &existing;
    if (!track)
    {
        animation.m_Tracks.push_back({part, {}});
        track = &animation.m_Tracks.back();
    }
    if (!track->m_Keys.empty() && key.m_Time <= track->m_Keys.back().m_Time)
    {
        m_Diagnostics.Error(line, "keys of part " + Quoted(words[0]) + " must be in time order: " + Seconds(key.m_Time) +
                                      " does not follow " + Seconds(track->m_Keys.back().m_Time) + " (line " +
                                      std::to_string(track->m_Keys.back().m_Line) + ")");
        return;
    }
    track->m_Keys.push_back(key);
}
