#pragma once
#include "core/Name.h"
#include "drawables/SprAnimation.h"

#include <sparsehash/dense_hash_map>

#include <string>
#include <vector>

// The animations of one ".aspr" definition file ("definitions/<name>.aspr"): XML whose top-level elements
// each describe one animation by the attributes "name", "fps", "frames", "cx", "cy", "images" (a comma
// list of texture names, or a printf pattern numbered 1..frames) and "toandfro".
//
//   CSprAnimation* walk = CSprAnimsDef::Get(CName("bird"), CName("fly"));
//
// Definitions stay cached for the process until ReleaseCache. Main thread only.
class CSprAnimsDef
{
public:
    ~CSprAnimsDef();

    // Loads the definition on first use; null (and nothing cached) when its file is missing or not XML,
    // null when it has no such animation. The animation's textures are requested again on every call.
    static CSprAnimation* Get(const CName& definition, const CName& animation);
    static void ReleaseCache();

    // A few bytes of definition must not ask for gigabytes of names: an animation with more frames or
    // longer image names is left out, and animations past the file's total are too (each with a log line).
    static constexpr unsigned kMaxFramesPerAnimation = 1024;
    static constexpr unsigned kMaxImageNameLength = 128;
    static constexpr unsigned kMaxFramesPerDefinition = 16384;

    // Parses definition text; false (with a log line naming `source`) when it is no XML.
    bool Parse(char* text, const char* source);
    // The image names of a pattern: `pattern` formatted with 1..frames. A pattern that is not one plain
    // integer conversion is used as it stands for every frame. None (with a log line) when frames or a
    // name would exceed the bounds above.
    static std::vector<std::string> ExpandPattern(const std::string& pattern, unsigned frames, const char* source);

    std::vector<CSprAnimation*> m_Animations;

    static google::dense_hash_map<std::string, CSprAnimsDef*> s_Cache;
};
