/*
 * Loads a font either from a baked definition and its texture or, failing that, by rasterizing
 * glyphs from the face file, and grows the glyph set on demand. Load parses the key, tries
 * LoadDefinition, then falls back to OpenFace and RegenerateTexure. QueueChars collects missing
 * codes in m_Pending and lists the font in m_ModifiedFonts; a later RegenerateTexure rasterizes
 * them, rebuilds the atlas with CFontAtlas and swaps the texture. m_Glyphs owns the glyph images,
 * and RebuildTable must follow every replacement of m_Glyphs because m_Chars and m_Ascii point
 * into it.
 */
#include "gui/FontResource.h"

#include "core/Check.h"
#include "files/File.h"
#include "files/FileManager.h"
#include "gui/FontAtlas.h"
#include "gui/FontDefinition.h"
#include "gui/GlyphImage.h"
#include "gui/GlyphRasterizer.h"
#include "gui/Utf8.h"
#include "resources/Image.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "resources/TextureDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

VESK_IMPLEMENT_CLASS(CFontResource, 0)

std::vector<CFontResource*> CFontResource::m_ModifiedFonts;

namespace
{
// Load flags of font textures: clamped, no mip maps (glyphs sit two texels apart).
constexpr unsigned kFontTextureFlags = 0x4 | CTexture::TLF_Clamp;

// Splits on every dot, so "bellgot.10.0.0.1" gives five parts, a key with no dot gives one part
// and adjacent dots give an empty part.
std::vector<std::string> SplitKey(const std::string& key)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', start))
    {
        parts.push_back(key.substr(start, dot - start));
        start = dot + 1;
    }
    parts.push_back(key.substr(start));
    return parts;
}

// Accepts only a whole decimal text from 0 to 1000: an empty string, trailing characters or a
// negative value fail.
bool ReadNumber(const std::string& text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || value < 0 || value > 1000)
        return false;
    out = int(value);
    return true;
}
} // namespace

CFontResource::CFontResource()
{
    // The hash map needs an empty key before use; glyph codes are 16-bit, so 0xFFFFFFFF never
    // collides with one.
    m_Chars.set_empty_key(0xFFFFFFFFu);
    SetFlag(RF_Permanent);
}

CFontResource::~CFontResource() { FreeGlyphImages(); }

std::string CFontResource::MakeKey(const std::string& face, int size, int outline, bool blackOutline,
                                   bool forceAutohint)
{
    // snprintf truncates an overlong face name rather than overrun; for example,
    // MakeKey("bellgot", 10, 0, false, true) gives "bellgot.10.0.0.1".
    char text[160];
    std::snprintf(text, sizeof(text), "%s.%d.%d.%d.%d", face.c_str(), size, outline, blackOutline ? 1 : 0,
                  forceAutohint ? 1 : 0);
    return text;
}

bool CFontResource::Load()
{
    // The key must have exactly five parts with a non-empty face; the four numbers become size,
    // outline and the two style flags, where any non-zero value counts as true.
    const std::string key = m_LoadKey.empty() ? MakeLoadKey(m_Path) : m_LoadKey;
    const std::vector<std::string> parts = SplitKey(key);
    int numbers[4] = {};
    bool usable = parts.size() == 5 && !parts[0].empty();
    for (int i = 0; usable && i < 4; ++i)
        usable = ReadNumber(parts[size_t(i) + 1], numbers[i]);
    VESK_CHECK_V(usable, false, "Font key '%s' is not <face>.<size>.<outline>.<black outline>.<autohint>", key.c_str());
    VESK_CHECK_V(GFileManager, false, "Font '%s': no file manager", key.c_str());
    m_Size = numbers[0];
    m_Outline = numbers[1];
    m_BlackOutline = numbers[2] != 0;
    m_ForceAutohint = numbers[3] != 0;
    m_FacePath = GFileManager->GetDataFilePath("fonts/%s.fnt", parts[0].c_str());

    if (LoadDefinition(GFileManager->GetDataFilePath("definitions/fonts/%s.dat", key.c_str())))
        return true;

    // No usable definition: build the font from its face.
    if (!OpenFace())
    {
        VeskLog(LOG_General, "Font '%s': no definition and no usable face file '%s'", key.c_str(), m_FacePath.c_str());
        return false;
    }
    // The face path sets the metrics, marks the font ready and rasterizes the default characters
    // right away, so the font has an atlas before Load returns. It also joins m_ModifiedFonts so
    // text drawn with it gets rebuilt.
    m_LineHeight = m_Rasterizer->GetLineHeight();
    m_Base = m_Rasterizer->GetBase();
    m_Ready = true;
    QueueChars(CGlyphRasterizer::DefaultCharacters());
    m_NeedsRegeneration = true;
    RegenerateTexure();
    if (std::find(m_ModifiedFonts.begin(), m_ModifiedFonts.end(), this) == m_ModifiedFonts.end())
        m_ModifiedFonts.push_back(this);
    return true;
}

bool CFontResource::LoadDefinition(const std::string& path)
{
    if (path.empty())
        return false;
    std::unique_ptr<IFile> file(GFileManager->CreateFileReader(path));
    if (!file)
        return false;
    CFontDefinition definition;
    std::string error;
    // A damaged definition or a missing texture returns false, which makes Load fall back to
    // building from the face.
    VESK_CHECK_V(definition.Read(*file, error), false, "Font '%s': damaged definition (%s); building it from its face",
                 m_LoadKey.c_str(), error.c_str());
    CTexture* texture =
        GResourceManager ? GResourceManager->GetResource<CTexture>("fonts/" + m_LoadKey, kFontTextureFlags) : nullptr;
    VESK_CHECK_V(texture, false, "Font '%s': texture 'fonts/%s' is missing; building it from its face",
                 m_LoadKey.c_str(), m_LoadKey.c_str());
    texture->SetFlag(RF_Permanent);
    // Old images are freed before m_Glyphs is replaced, since the glyphs own them; the texture is
    // borrowed from the resource manager, so it is not marked owned.
    FreeGlyphImages();
    m_Glyphs = std::move(definition.m_Glyphs);
    m_LineHeight = definition.m_LineHeight;
    m_Base = definition.m_Base;
    RebuildTable();
    SetTexture(texture, false);
    m_Ready = true;
    m_LoadedFromDefinition = true;
    m_NeedsRegeneration = false;
    return true;
}

bool CFontResource::OpenFace()
{
    if (m_Rasterizer && m_Rasterizer->IsOpen())
        return true;
    if (m_FaceMissing || m_FacePath.empty() || !GFileManager)
        return false;
    // Setting the flag before trying means any early return leaves it set, so a missing or
    // unreadable face is read only once.
    m_FaceMissing = true; // until it opens
    std::unique_ptr<IFile> file(GFileManager->CreateFileReader(m_FacePath));
    if (!file)
        return false;
    std::vector<uint8_t> bytes(file->GetSize());
    if (bytes.empty() || file->Serialize(bytes.data(), unsigned(bytes.size())) != bytes.size())
        return false;
    CGlyphRasterizer::Style style;
    style.size = m_Size;
    style.outline = m_Outline;
    style.blackOutline = m_BlackOutline;
    style.forceAutohint = m_ForceAutohint;
    auto rasterizer = std::make_unique<CGlyphRasterizer>();
    std::string error;
    VESK_CHECK_V(rasterizer->Open(std::move(bytes), style, error), false, "Font '%s': face '%s': %s",
                 m_LoadKey.c_str(), m_FacePath.c_str(), error.c_str());
    m_Rasterizer = std::move(rasterizer);
    m_FaceMissing = false;
    return true;
}

const BMChar* CFontResource::GetChar(unsigned short code) const
{
    if (!m_Ready)
        return nullptr;
    // ASCII codes use the direct table and other codes the hash map. Anything not found, including
    // code 0, falls back to '?', which may itself be null.
    if (code < 128 && code != 0 && m_Ascii[code])
        return m_Ascii[code];
    if (code >= 128)
    {
        auto found = m_Chars.find(code);
        if (found != m_Chars.end())
            return found->second;
    }
    return m_Ascii[unsigned('?')];
}

bool CFontResource::HasChar(unsigned short code) const
{
    if (code < 128)
        return m_Ready && m_Ascii[code];
    return m_Ready && m_Chars.find(code) != m_Chars.end();
}

bool CFontResource::QueueChars(const std::vector<uint16_t>& codes)
{
    bool queued = false;
    for (uint16_t code : codes)
    {
        // Codes already present, pending or known to be unavailable are skipped, so duplicates in
        // codes queue once.
        if (code == 0 || HasChar(code) || m_Pending.count(code) || m_Unavailable.count(code))
            continue;
        // If the face cannot be opened, nothing more can be queued and the codes queued so far are
        // reported.
        if (!OpenFace())
            return queued;
        if (m_Rasterizer->HasGlyph(code))
        {
            m_Pending.insert(code);
            queued = true;
        }
        else
            m_Unavailable.insert(code);
    }
    if (queued)
    {
        m_NeedsRegeneration = true;
        if (std::find(m_ModifiedFonts.begin(), m_ModifiedFonts.end(), this) == m_ModifiedFonts.end())
            m_ModifiedFonts.push_back(this);
    }
    return queued;
}

bool CFontResource::MarkModified()
{
    if (!m_Ready || !OpenFace())
        return false;
    // Every glyph is made again, as for a baked font.
    FreeGlyphImages();
    // Setting this flag makes RegenerateTexure rasterize every glyph in m_Glyphs again by its
    // code, because their images were just freed.
    m_LoadedFromDefinition = true;
    m_NeedsRegeneration = true;
    if (std::find(m_ModifiedFonts.begin(), m_ModifiedFonts.end(), this) == m_ModifiedFonts.end())
        m_ModifiedFonts.push_back(this);
    return true;
}

bool CFontResource::PrepareCharsUTF8(const char* text)
{
    if (!text || !m_Ready)
        return false;
    // Most texts need nothing new: look before building a list.
    std::vector<uint16_t> codes;
    const size_t size = std::strlen(text);
    size_t length = 0;
    for (size_t i = 0; i < size; i += length)
    {
        // Decode sets length to the byte length of the sequence at i. For example, in "Aé" the 'A'
        // advances by 1 and é advances by 2.
        const uint16_t code = CUtf8::Decode(text, size, i, length);
        if (!HasChar(code) && !m_Unavailable.count(code))
            codes.push_back(code);
    }
    return !codes.empty() && QueueChars(codes);
}

bool CFontResource::PrepareCharsUnicode(const unsigned short* text)
{
    if (!text || !m_Ready)
        return false;
    std::vector<uint16_t> codes;
    for (; *text; ++text)
        if (!HasChar(*text))
            codes.push_back(*text);
    return !codes.empty() && QueueChars(codes);
}

void CFontResource::RegenerateTexure()
{
    if (!m_NeedsRegeneration)
        return;
    // The flag is cleared first, so a face that fails to open does not trigger a retry every
    // frame; pending characters are dropped.
    m_NeedsRegeneration = false;
    if (!OpenFace())
    {
        m_Pending.clear();
        return;
    }
    // A baked font has no glyph pixels: it is made again from its face, with the same metrics.
    std::vector<BMChar> glyphs;
    auto add = [&](uint16_t code) {
        BMChar glyph;
        GlyphImage* image = nullptr;
        if (m_Rasterizer->Rasterize(code, glyph, image))
        {
            glyph.m_Image = image;
            glyphs.push_back(glyph);
        }
    };
    // Glyphs from a definition have no pixels and are rasterized again by code. Otherwise the
    // existing glyphs are copied with their image pointers, and pending codes are appended after
    // them.
    if (m_LoadedFromDefinition)
        for (const BMChar& glyph : m_Glyphs)
            add(glyph.m_Code);
    else
        glyphs = m_Glyphs;
    for (uint16_t code : m_Pending)
        add(code);
    m_Pending.clear();

    auto image = std::make_unique<Image>();
    if (!CFontAtlas::Build(glyphs, *image))
    {
        VeskLog(LOG_General, "Font '%s': %u glyphs do not fit a %ux%u texture", m_LoadKey.c_str(),
                unsigned(glyphs.size()), CFontAtlas::MaxSize, CFontAtlas::MaxSize);
        // Only images made here are deleted: copied glyphs share their images with m_Glyphs, which
        // still owns them.
        for (size_t i = m_LoadedFromDefinition ? 0 : m_Glyphs.size(); i < glyphs.size(); ++i)
            delete glyphs[i].m_Image;
        return;
    }
    // The table is rebuilt because pointers into the old vector are no longer valid.
    m_Glyphs = std::move(glyphs); // the images move with them
    RebuildTable();
    m_LoadedFromDefinition = false;

    CTexture* texture = CObject::CreateObject<CTexture>();
    texture->SetLoadFlags(kFontTextureFlags);
    texture->SetFlag(RF_Permanent);
    texture->SetPath("fonts/" + m_LoadKey);
    texture->SetSize(image->GetWidth(), image->GetHeight());
    texture->SetTextureSize(image->GetWidth(), image->GetHeight());
    texture->SetLoaded(true);
    if (TextureDevice().HasDriver())
    {
        // The driver takes rows bottom-up, as the texture loader delivers them.
        image->FlipVertical();
        if (!TextureDevice().Upload(texture, image.get()))
            VeskLog(LOG_General, "Font '%s': the atlas could not be uploaded", m_LoadKey.c_str());
        m_AtlasImage.reset();
    }
    else
        m_AtlasImage = std::move(image);
    SetTexture(texture, true);
}

void CFontResource::SetTexture(CTexture* texture, bool owned)
{
    // The previous texture is destroyed only if this font made it and it is being replaced, never
    // when the same texture is set again.
    if (m_Texture && m_OwnsTexture && m_Texture != texture)
        m_Texture->Destroy(); // text still drawn this frame may use it; it goes after the frame
    m_Texture = texture;
    m_OwnsTexture = owned;
}

void CFontResource::RebuildTable()
{
    // Both tables point into m_Glyphs; when two glyphs share a code, the later one wins.
    m_Chars.clear();
    std::fill(std::begin(m_Ascii), std::end(m_Ascii), nullptr);
    for (BMChar& glyph : m_Glyphs)
    {
        m_Chars[glyph.m_Code] = &glyph;
        if (glyph.m_Code < 128)
            m_Ascii[glyph.m_Code] = &glyph;
    }
}

void CFontResource::FreeGlyphImages()
{
    for (BMChar& glyph : m_Glyphs)
    {
        delete glyph.m_Image;
        glyph.m_Image = nullptr;
    }
}

void CFontResource::OnRelease()
{
    // The font leaves m_ModifiedFonts so the world no longer visits it. An owned texture is
    // released, while a borrowed one is only forgotten.
    m_ModifiedFonts.erase(std::remove(m_ModifiedFonts.begin(), m_ModifiedFonts.end(), this), m_ModifiedFonts.end());
    FreeGlyphImages();
    m_Glyphs.clear();
    m_Chars.clear();
    std::fill(std::begin(m_Ascii), std::end(m_Ascii), nullptr);
    m_Ready = false;
    if (m_Texture && m_OwnsTexture)
        m_Texture->Release();
    m_Texture = nullptr;
    m_OwnsTexture = false;
    m_Rasterizer.reset();
    m_AtlasImage.reset();
    CResource::OnRelease();
}
