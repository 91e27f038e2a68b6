#pragma once
#include <functional>
#include <string>
#include <vector>

// Level music: the least recently played of the level tracks "lev_01" ... "lev_NN". How many there are
// is found in the data (the first gap ends the run), so a build with fewer tunes never asks for a
// missing one. The stamps start 0, 1, 2, ... so a fresh game plays them in order. Main thread only.
class CMusicRotation
{
public:
    static constexpr int MaxTracks = 99;

    static std::string TrackName(int index); // 0-based: "lev_01" ...
    // Counts the tracks `exists` finds ("lev_01" on) and logs them.
    static int DiscoverTracks(const std::function<bool(const std::string&)>& exists);
    // Sizes `stamps` to `numTracks` (new entries get their index), picks the smallest stamp (the first
    // on ties), stamps it with `now` and returns its index; -1 without tracks.
    static int Pick(std::vector<float>& stamps, int numTracks, float now);
};
