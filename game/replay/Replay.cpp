/*
 * Reads and writes the text form of a replay. Parse walks the lines in order and splits each into
 * words with Words. Level, step and settle lines set fields, while press, move, release and throw
 * lines append events. A cursor holds the tick reached so far, so wait and throw can place events
 * relative to it. ToText writes only the absolute form, so throws and waits come back as plain
 * press, move and release lines; Perturbed and EndTick work on a parsed replay.
 */
#include "game/replay/Replay.h"

#include "core/STLString.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Accepts only text that strtod consumes to its end with a finite value, so "1.5x", "" or "inf"
// fail; the double is then narrowed to float.
bool ParseNumber(const std::string& text, float& value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = float(parsed);
    return true;
}

// Needs exactly one comma: "-1.5,2.25" gives two parts and passes, "1,2,3" gives three and fails.
bool ParsePoint(const std::string& text, Vector2& point)
{
    const std::vector<std::string> parts = STLString::split(text, ",");
    return parts.size() == 2 && ParseNumber(parts[0], point.x) && ParseNumber(parts[1], point.y);
}

// Allows digits only and at most nine of them, so the largest, 999999999, still fits a uint32_t
// and strtoul cannot overflow; signs and spaces fail.
bool ParseTick(const std::string& text, uint32_t& tick)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    tick = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

// Splits on spaces, tabs and carriage returns, so Windows line ends leave no stray character, and
// drops everything from '#' on: "move 31 -1.6,2.1 # aim" gives three words, and a comment-only
// line gives none.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line)
    {
        if (c == '#')
            break;
        if (c == ' ' || c == '\t' || c == '\r')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
            word += c;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Writes "x,y" with no space, the form ParsePoint reads back.
std::string Point(const Vector2& point)
{
    char text[64];
    // Nine significant digits bring a float back exactly.
    std::snprintf(text, sizeof(text), "%.9g,%.9g", double(point.x), double(point.y));
    return text;
}
} // namespace

bool CReplay::Parse(const std::string& text, CReplay& replay, std::string& error)
{
    // Cleared first so a reused replay keeps no fields or events from before.
    replay = CReplay();
    // The tick that the next throw and the order check measure from: the last event's tick plus
    // any waits after it.
    uint32_t cursor = 0;
    // Until an event exists the order check is skipped, and a first throw goes to tick 1 unless a
    // wait has moved the cursor.
    bool any = false;
    const std::vector<std::string> lines = STLString::split(text, "\n");
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::vector<std::string> words = Words(lines[i]);
        if (words.empty())
            continue;
        // Counts from one over all lines, blank and comment lines included, so it matches the line
        // number in an editor.
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        const std::string& what = words[0];
        // Every error path resets the replay, so a caller never sees a half-read one.
        auto fail = [&](const std::string& message) {
            error = where + message;
            replay = CReplay();
            return false;
        };
        auto add = [&](SReplayEvent::EKind kind, uint32_t tick, const Vector2& position) {
            replay.m_Events.push_back({tick, kind, position});
            cursor = tick;
            any = true;
        };
        if (what == "level")
        {
            if (words.size() != 2)
                return fail("expected \"level <name>\"");
            replay.m_Level = words[1];
        }
        else if (what == "step")
        {
            uint32_t ticks = 0;
            if (words.size() != 2 || !ParseTick(words[1], ticks) || ticks < 10 || ticks > 1000)
                return fail("expected \"step <ticks per second>\" from 10 to 1000");
            replay.m_TicksPerSecond = ticks;
        }
        else if (what == "settle" || what == "wait")
        {
            float seconds = 0;
            if (words.size() != 2 || !ParseNumber(words[1], seconds) || seconds < 0 || seconds > 600)
                return fail("expected \"" + what + " <seconds>\" from 0 to 600");
            // A wait is converted with the step known at that line, so a later step line does not
            // change it: wait 1.5 at 60 ticks per second adds lround(90) = 90 ticks.
            if (what == "settle")
                replay.m_SettleSeconds = seconds;
            else
                cursor += uint32_t(std::lround(seconds * float(replay.m_TicksPerSecond)));
        }
        else if (what == "press" || what == "move" || what == "release")
        {
            uint32_t tick = 0;
            Vector2 position;
            if (words.size() != 3 || !ParseTick(words[1], tick) || !ParsePoint(words[2], position))
                return fail("expected \"" + what + " <tick> <x>,<y>\"");
            // Equal ticks are allowed, so several events may share a tick; only going back fails.
            if (any && tick < cursor)
                return fail("tick " + words[1] + " comes before the previous event's " + std::to_string(cursor));
            const auto kind = what == "press" ? SReplayEvent::Press : what == "move" ? SReplayEvent::Move
                                                                                     : SReplayEvent::Release;
            add(kind, tick, position);
        }
        else if (what == "throw")
        {
            Vector2 from, pull;
            if (words.size() != 4 || words[2] != "pull" || !ParsePoint(words[1], from) || !ParsePoint(words[3], pull))
                return fail("expected \"throw <x>,<y> pull <dx>,<dy>\"");
            // The first throw waits a tick for the level to start.
            uint32_t tick = any || cursor > 0 ? cursor + ThrowGapTicks : 1;
            // Worked case: the first throw presses at tick 1, moves at ticks 2 to 9 by a further
            // eighth of the pull each, and releases at tick 10 at from + pull; the next throw then
            // presses at 10 + ThrowGapTicks = 12.
            add(SReplayEvent::Press, tick, from);
            for (uint32_t step = 1; step <= ThrowDragTicks; ++step)
                add(SReplayEvent::Move, tick + step, from + pull * (float(step) / float(ThrowDragTicks)));
            add(SReplayEvent::Release, tick + ThrowDragTicks + 1, from + pull);
        }
        else
            return fail("unknown word \"" + what + "\" (level, step, press, move, release, throw, wait, settle)");
    }
    // Checked only after all lines, so the level line may come anywhere in the file.
    if (replay.m_Level.empty())
    {
        error = "no \"level <name>\" line";
        replay = CReplay();
        return false;
    }
    return true;
}

std::string CReplay::ToText() const
{
    // Always writes step and settle, defaults included, so a replay read back has the same values.
    std::string text = "level " + m_Level + "\nstep " + std::to_string(m_TicksPerSecond) + "\n";
    char settle[32];
    std::snprintf(settle, sizeof(settle), "%.9g", double(m_SettleSeconds));
    text += "settle " + std::string(settle) + "\n";
    // Indexed by the event kind, which follows the Press, Move, Release order of
    // SReplayEvent::EKind.
    static const char* const Words[] = {"press", "move", "release"};
    for (const SReplayEvent& event : m_Events)
        text += std::string(Words[event.m_Kind]) + " " + std::to_string(event.m_Tick) + " " + Point(event.m_Position) + "\n";
    return text;
}

// Works on a copy. For a throw the drag path and the release all move by offset while the press
// stays, so the pull itself changes by offset.
CReplay CReplay::Perturbed(const Vector2& offset) const
{
    CReplay moved = *this;
    for (SReplayEvent& event : moved.m_Events)
        if (event.m_Kind != SReplayEvent::Press)
            event.m_Position = event.m_Position + offset;
    return moved;
}

uint32_t CReplay::EndTick() const
{
    // With no events the settle time counts from tick 0. Example: last event at tick 10, settle 4
    // at 60 ticks per second gives 10 + 240 = 250.
    const uint32_t last = m_Events.empty() ? 0 : m_Events.back().m_Tick;
    return last + uint32_t(std::lround(m_SettleSeconds * float(m_TicksPerSecond)));
}
