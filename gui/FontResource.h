#pragma once
#include "gui/BMChar.h"
#include "resources/Resource.h"

#include <sparsehash/dense_hash_map>

#include <memory>
#include <set>
#include <string>
#include <vector>

class CGlyphRasterizer;
class CTexture;
class Image;

// The glyphs of one face at one size and style, and the texture that holds them. The resource name is
// the font key "<face>.<size>.<outline>.<black outline>.<force autohint>" ("bellgot.10.0.0.1").
//
// A baked font reads its glyph table from "definitions/fonts/<key>.dat" and its texture "fonts/<key>".
// Without a definition the font is built from the face file "fonts/<face>.fnt" (TrueType or
// OpenType). Characters a text needs that the font lacks are made from the face on request
// (PrepareCharsUTF8) and join the atlas when it is next rebuilt (RegenerateTexure, run by the world
// through CWorld::CheckFontChanges before anything is drawn).
//
//   CFontResource* font = GResourceManager->GetResource<CFontResource>("bellgot.10.0.0.1");
//   const BMChar* glyph = font->GetChar('A');   // "?" for a character the font lacks
//
// Main thread only.
class CFontResource : public CResource
{
    VESK_DECLARE_CLASS(CFontResource, CResource)
public:
    CFontResource();
    ~CFontResource() override;
    void InitClass(CPropertyBuilder& builder) {}

    bool Load() override;
    void OnRelease() override;

    // The glyph of `code`; "?" for a missing character (or code 0); null when "?" is missing too or the
    // font is not ready.
    const BMChar* GetChar(unsigned short code) const;
    bool HasChar(unsigned short code) const;
    CTexture* GetTexture() const { return m_Texture; }
    int GetLineHight() const { return m_LineHeight; }
    int GetBase() const { return m_Base; }
    int GetSize() const { return m_Size; }
    int GetOutline() const { return m_Outline; }
    bool IsReady() const { return m_Ready; }
    bool IsLoadedFromDefinition() const { return m_LoadedFromDefinition; }
    bool NeedsRegeneration() const { return m_NeedsRegeneration; }
    unsigned GetNumChars() const { return unsigned(m_Chars.size()); }
    // The atlas pixels when there was no texture device to take them (tools and tests).
    const Image* GetAtlasImage() const { return m_AtlasImage.get(); }

    // Kept for callers that list characters up front; the font makes what it lacks on demand.
    void PrepareChars(const std::vector<unsigned short>& codes) {}
    // Queues every character of the text that the font lacks and its face has; the font then joins
    // m_ModifiedFonts. Returns whether anything was queued.
    bool PrepareCharsUTF8(const char* text);
    bool PrepareCharsUnicode(const unsigned short* text);
    // The whole font is made again from its face at the next font check (the face changed); false
    // when there is no face to make it from.
    bool MarkModified();
    // Rebuilds the atlas from glyph images when characters were added or the font was built from its
    // face. The old texture goes at the end of the frame; users must rebuild (CheckFontChanges).
    void RegenerateTexure();

    // The key of a face, size and style.
    static std::string MakeKey(const std::string& face, int size, int outline, bool blackOutline, bool forceAutohint);

    // Fonts whose atlas is to be rebuilt, and whose text must then be rebuilt too.
    static std::vector<CFontResource*> m_ModifiedFonts;

private:
    bool LoadDefinition(const std::string& path);
    bool OpenFace();
    bool QueueChars(const std::vector<uint16_t>& codes);
    void RebuildTable();
    void FreeGlyphImages();
    void SetTexture(CTexture* texture, bool owned);

    google::dense_hash_map<unsigned, BMChar*> m_Chars;
    BMChar* m_Ascii[128] = {}; // the common characters without a hash lookup
    std::vector<BMChar> m_Glyphs;
    int m_LineHeight = 0;
    int m_Base = 0;
    int m_Size = 0;
    int m_Outline = 0;
    bool m_BlackOutline = false;
    bool m_ForceAutohint = false;
    std::string m_FacePath;
    CTexture* m_Texture = nullptr;
    bool m_OwnsTexture = false;
    bool m_Ready = false;
    bool m_LoadedFromDefinition = false;
    bool m_NeedsRegeneration = false;

    std::unique_ptr<CGlyphRasterizer> m_Rasterizer;
    bool m_FaceMissing = false;           // tried once; no face file to make glyphs from
    std::set<uint16_t> m_Pending;         // characters to add at the next rebuild
    std::set<uint16_t> m_Unavailable;     // characters the face lacks (asked once)
    std::unique_ptr<Image> m_AtlasImage;
};
