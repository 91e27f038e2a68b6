#pragma once
#include <string>

// Bakes one font key into the data tree: "definitions/fonts/<key>.dat" (glyph table) and
// "textures/fonts/<key>.png" (atlas), from the face file "<faces>/<face>.fnt", with the glyph maker
// the engine uses at run time. Covers the engine's default characters and Latin-1.
class CFontBaker
{
public:
    // False with `error` set; nothing is written then.
    static bool Bake(const std::string& key, const std::string& facesDir, const std::string& dataDir,
                     std::string& error);
};
