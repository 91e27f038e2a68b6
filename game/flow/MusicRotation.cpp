/*
 * Names the level tracks, counts those present and rotates through them by play-time stamps.
 */
#include "game/flow/MusicRotation.h"

#include "core/Check.h"

#include <cstdio>

std::string CMusicRotation::TrackName(int index)
{
    char name[16];
    std::snprintf(name, sizeof(name), "lev_%02d", index + 1);
    return name;
}

int CMusicRotation::DiscoverTracks(const std::function<bool(const std::string&)>& exists)
{
    int count = 0;
    std::string names;
    // Counting stops at the first missing name, so with lev_01, lev_02 and lev_04 present the
    // count is 2.
    while (count < MaxTracks && exists(TrackName(count)))
    {
        names += (count ? ", " : "") + TrackName(count);
        ++count;
    }
    if (count == 0)
        VeskLog(LOG_General, "Level music: no tracks lev_01... found in the data; levels play silently");
    else
        VeskLog(LOG_General, "Level music: %d tracks (%s)", count, names.c_str());
    return count;
}

int CMusicRotation::Pick(std::vector<float>& stamps, int numTracks, float now)
{
    if (numTracks <= 0)
        return -1;
    const size_t old = stamps.size();
    stamps.resize(size_t(numTracks));
    // Three tracks on an empty vector give stamps 0, 1 and 2. Picking at now 10 returns 0 and
    // leaves 10, 1, 2, so track 1 comes next.
    for (size_t i = old; i < stamps.size(); ++i)
        stamps[i] = float(i);
    int best = 0;
    for (int i = 1; i < numTracks; ++i)
        if (stamps[size_t(i)] < stamps[size_t(best)])
            best = i;
    stamps[size_t(best)] = now;
    return best;
}
