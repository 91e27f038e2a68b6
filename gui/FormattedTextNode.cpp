/*
 * Lays out marked-up text into one triangle buffer per style. CreateRenderObjects clears the old
 * state, splits m_Text on span tags and feeds each run to AddTextFragment. AddTextFragment picks
 * or creates the run's fragment through FragmentFor and the shared style cache, then places glyph
 * quads with a pen that carries across runs, wrapping at the rect's width. For centred text,
 * m_LinePieces records where each fragment's vertices for the current line begin, and
 * CenterLastLine shifts them at each line end. Finally each fragment's buffer is bound to its
 * render object with its font texture and colour.
 */
#include "gui/FormattedTextNode.h"

#include "core/Check.h"
#include "gui/FontResource.h"
#include "gui/FormattedTextStyle.h"
#include "gui/Utf8.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "scene/WorldServices.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CFormattedTextNode, 0)

namespace
{
google::dense_hash_map<std::string, FormattedTextStyle*> MakeCache()
{
    google::dense_hash_map<std::string, FormattedTextStyle*> cache;
    // dense_hash_map needs an empty key and a distinct deleted key set before any insert or erase;
    // neither can then serve as a style name.
    cache.set_empty_key(std::string());
    cache.set_deleted_key(std::string(1, '\0'));
    return cache;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not rescanned.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

CFontResource* GetFont(const std::string& face, int size, bool autohint)
{
    return GResourceManager
               ? GResourceManager->GetResource<CFontResource>(CFontResource::MakeKey(face, size, 0, false, autohint))
               : nullptr;
}
} // namespace

google::dense_hash_map<std::string, FormattedTextStyle*> CFormattedTextNode::s_StyleCache = MakeCache();

CFormattedTextNode::CFormattedTextNode() { m_RenderPasses = RPASS_GUI_2D ? RPASS_GUI_2D : 8; }

CFormattedTextNode::~CFormattedTextNode() = default;

void CFormattedTextNode::InitClass(CPropertyBuilder& builder)
{
    constexpr unsigned char E = IProperty::PF_Editable;
    VESK_PROPERTY(builder, Font, E);
    VESK_PROPERTY(builder, Size, E);
    VESK_PROPERTY(builder, Text, E);
    VESK_PROPERTY(builder, Color, E);
    VESK_PROPERTY(builder, LineHeight, E);
    VESK_PROPERTY(builder, HAlign, E);
    VESK_PROPERTY(builder, Rect, E);
    VESK_PROPERTY(builder, DataField, E);
}

FormattedTextStyle* CFormattedTextNode::AddStyle(const std::string& name)
{
    // operator[] inserts a null pointer for a new name, so the style is allocated only then; later
    // calls with that name return the same object.
    FormattedTextStyle*& style = s_StyleCache[name];
    if (!style)
        style = new FormattedTextStyle;
    return style;
}

void CFormattedTextNode::ReleaseCache()
{
    // Frees each style and then empties the table, so a later AddStyle makes a fresh empty style.
    for (auto& entry : s_StyleCache)
        delete entry.second;
    s_StyleCache.clear();
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CFormattedTextNode::LoadDefaultFont()
{
    // Sizes of 10 or less ask for an autohinted font; the key always asks for no outline.
    m_DefaultFont = GetFont(m_Font, m_Size, m_Size <= 10);
    // The fallback is tried only when the resource manager exists; otherwise m_DefaultFont stays
    // null and CreateRenderObjects builds nothing.
    if (!m_DefaultFont && GResourceManager)
    {
        VeskLog(LOG_General, "Formatted text '%s': font '%s' at %d is not available; using the universal font",
                m_Name.c_str(), m_Font.c_str(), int(m_Size));
        m_DefaultFont = GetFont("bellgotblack", 12, false);
    }
}

void CFormattedTextNode::OnInitialize()
{
    CNode::OnInitialize();
    LoadDefaultFont();
    // Only an unset (zero) line height is taken from the default font, clamped to 0..255 to fit
    // the unsigned char field.
    if (m_LineHeight == 0 && m_DefaultFont)
        m_LineHeight = (unsigned char)std::clamp(m_DefaultFont->GetLineHight(), 0, 255);
}

void CFormattedTextNode::OnRelease()
{
    m_Fragments.clear();
    m_LinePieces.clear();
    m_Current = nullptr;
    CNode::OnRelease();
}

void CFormattedTextNode::SetText(const std::string& text)
{
    m_Text = text;
    if (m_Text == m_LastText)
        return;
    m_LastText = m_Text;
    // A node not yet in the world only records the text here.
    if (HasFlag(NF_AddedToWorld))
        CreateRenderObjects();
}

void CFormattedTextNode::Rebuild()
{
    // Resetting m_LastText makes a later SetText rebuild even when its text equals the current
    // one.
    m_LastText = "-1";
    if (IsAttached())
        CreateRenderObjects();
}

void CFormattedTextNode::OnFontChanged() { Rebuild(); }

void CFormattedTextNode::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
    // The default font is reloaded only while attached, since Font or Size may now select another
    // one; the rebuild follows either way.
    if (IsAttached())
        LoadDefaultFont();
    Rebuild();
}

bool CFormattedTextNode::UsesFont(const CFontResource* font) const
{
    if (!font)
        return false;
    if (font == m_DefaultFont)
        return true;
    // Matches the default font or any styled fragment's font; this is how
    // CFontServices::CheckFontChanges picks the nodes to rebuild.
    return std::any_of(m_Fragments.begin(), m_Fragments.end(),
                       [&](const std::unique_ptr<Fragment>& f) { return f->m_Style && f->m_Style->m_Font == font; });
}

CFontResource* CFormattedTextNode::FontOf(const Fragment& fragment) const
{
    // A style whose font could not be resolved falls back to the node's default font.
    return fragment.m_Style && fragment.m_Style->m_Font ? fragment.m_Style->m_Font : m_DefaultFont;
}

// ---------------------------------------------------------------------------------------------------
// Building

void CFormattedTextNode::CreateRenderObjects()
{
    ReleaseRenderObjects();
    m_Fragments.clear();
    m_LinePieces.clear();
    m_Current = nullptr;
    if (!IsAttached() || !m_DefaultFont)
        return;
    CTransform* transform = GetNearestTransform();
    if (!transform)
        return;
    // The first fragment is the unstyled one; FragmentFor returns it for empty or unknown style
    // names.
    m_Fragments.push_back(std::make_unique<Fragment>());
    m_Fragments.front()->m_Object = NewRenderObject(false);
    m_LastSpace = -1;
    m_Pen = Vector2(0.0f, 0.0f);

    const std::string& text = m_Text;
    size_t at = 0;
    while (at < text.size())
    {
        // Example: "A<span class='gold'>3</span>!" gives an unstyled run "A". The style "gold" is
        // read after the 7 characters of class=', and the text "3" lies between '>' and "</span>".
        // The scan then skips the 7 characters of "</span>", so "!" is added unstyled after the
        // loop.
        const size_t span = text.find("<span", at);
        if (span == std::string::npos)
            break;
        if (span > at)
            AddTextFragment(text.substr(at, span - at), std::string());
        std::string style;
        const size_t classAt = text.find("class='", span);
        const size_t close = text.find('>', span);
        const size_t end = text.find("</span>", span);
        // class=' counts only when it comes before the tag's '>'; otherwise the span keeps the
        // empty style.
        if (classAt != std::string::npos && (close == std::string::npos || classAt < close))
        {
            const size_t nameStart = classAt + 7;
            const size_t quote = text.find('\'', nameStart);
            if (quote != std::string::npos)
                style = text.substr(nameStart, quote - nameStart);
        }
        if (close == std::string::npos || end == std::string::npos || end < close)
        {
            at = text.size(); // an unclosed span shows nothing
            break;
        }
        if (end > close + 1)
            AddTextFragment(text.substr(close + 1, end - close - 1), style);
        at = end + 7;
    }
    if (at < text.size())
        AddTextFragment(text.substr(at), std::string());
    // m_LastSpace is cleared first so CenterLastLine measures the whole last line instead of
    // stopping at its last space.
    if (m_HAlign == HA_Center)
    {
        m_LastSpace = -1;
        CenterLastLine();
    }

    for (const std::unique_ptr<Fragment>& fragment : m_Fragments)
    {
        RenderObject* object = fragment->m_Object;
        if (!object)
            continue;
        CFontResource* font = FontOf(*fragment);
        fragment->m_Buffer.SetToRenderObject(object);
        object->m_Texture = font ? font->GetTexture() : nullptr;
        object->m_BlendMode = BM_Alpha;
        // Unstyled fragments point at the node's m_Color instead of copying it; styled ones copy
        // the style's colour.
        if (fragment->m_Style)
            object->m_Color = fragment->m_Style->m_Color;
        else
            object->m_ColorRef = &m_Color;
        object->m_Matrix = &transform->m_WorldMatrix;
        object->m_MaterialKind = RenderObject::RM_Texture;
        if (!fragment->m_Buffer.IsValid())
            object->m_Count = 0;
    }
    m_LastText = m_Text;
}

CFormattedTextNode::Fragment* CFormattedTextNode::FragmentFor(const std::string& style)
{
    if (style.empty())
        return m_Fragments.front().get();
    const CName id(style);
    // An existing fragment with the same style is reused, so each style gets one buffer however
    // many spans use it.
    for (const std::unique_ptr<Fragment>& fragment : m_Fragments)
        if (fragment->m_Style && fragment->m_StyleId == id)
            return fragment.get();
    auto found = s_StyleCache.find(style);
    if (found == s_StyleCache.end() || !found->second)
    {
        ConsoleServices().Print("Text Style Not Found: " + style);
        return m_Fragments.front().get();
    }
    FormattedTextStyle* entry = found->second;
    // The font is resolved on first use and kept in the shared style, so every node using that
    // style gets it.
    if (!entry->m_Font)
        entry->m_Font = GetFont(entry->m_Face, entry->m_Size, entry->m_ForceAutohint);
    auto fragment = std::make_unique<Fragment>();
    fragment->m_StyleId = id;
    fragment->m_Style = entry;
    fragment->m_Object = NewRenderObject(false);
    m_Fragments.push_back(std::move(fragment));
    return m_Fragments.back().get();
}

void CFormattedTextNode::AddTextFragment(const std::string& source, const std::string& style)
{
    std::string text = source;
    ReplaceAll(text, "[COL]", "<\n\n");
    ReplaceAll(text, "<br>", "\n");
    Fragment* fragment = FragmentFor(style);
    CFontResource* font = FontOf(*fragment);
    if (!font)
        return;
    font->PrepareCharsUTF8(text.c_str());
    m_Current = fragment;
    const bool center = m_HAlign == HA_Center;
    TriangleBuffer& buffer = fragment->m_Buffer;
    // Each fragment is recorded once per line, with the vertex index where its part of that line
    // starts.
    if (center && std::none_of(m_LinePieces.begin(), m_LinePieces.end(),
                               [&](const std::pair<Fragment*, size_t>& p) { return p.first == fragment; }))
        m_LinePieces.emplace_back(fragment, buffer.GetVertices().size());
    CTransform* transform = GetNearestTransform();
    const bool snap = transform && (transform->GetFlags() & TF_SnapToPixel);
    const float lineHeight = float(m_LineHeight);
    // lift raises glyphs by the amount the font's own line height exceeds the node's; e.g. 20 and
    // 16 move every glyph up 4.
    const float lift = float(font->GetLineHight()) - lineHeight;
    size_t length = 0;
    for (size_t i = 0; i < text.size(); i += length)
    {
        const uint16_t code = CUtf8::Decode(text.data(), text.size(), i, length);
        if (code == '\n' || code == '\r')
        {
            m_LastSpace = -1;
            if (center)
                CenterLastLine();
            m_Pen.y += lineHeight;
            m_Pen.x = 0.0f;
            continue;
        }
        if (code == ' ')
            m_LastSpace = long(buffer.GetVertices().size());
        const BMChar* glyph = font->GetChar(code);
        if (!glyph)
            continue;
        float x0 = m_Pen.x + float(glyph->m_XOffset);
        float y0 = m_Pen.y + float(glyph->m_YOffset) - lift;
        if (snap)
        {
            x0 = std::floor(x0);
            y0 = std::floor(y0);
        }
        const float w = float(glyph->m_Width), h = float(glyph->m_Height);
        const float* uv = glyph->m_UV;
        buffer.AddQuad2DT(Vector2(x0, y0), TexCoord(uv[0], uv[1]), Vector2(x0 + w, y0), TexCoord(uv[2], uv[3]),
                          Vector2(x0, y0 + h), TexCoord(uv[4], uv[5]), Vector2(x0 + w, y0 + h),
                          TexCoord(uv[6], uv[7]));
        m_Pen.x += float(glyph->m_XAdvance);
        // Example with advances of 10, width 35 and text "ab cd": 'a' takes vertices 0..3 and 'b'
        // 4..7. The space sets m_LastSpace to 8 (its quad is 8..11, pen 30). 'c' takes 12..15 and
        // pushes the pen to 40. Vertices from 12 shift left by their x of 30 and down one line,
        // and the pen becomes 10.
        if (m_Pen.x <= m_Rect.width)
            continue;
        if (center)
            CenterLastLine();
        const size_t moveFrom = m_LastSpace >= 0 ? size_t(m_LastSpace) + 4 : buffer.GetVertices().size();
        const size_t count = buffer.GetVertices().size();
        if (m_LastSpace >= 0 && moveFrom < count)
        {
            // The word after the last space moves down to the next line.
            const float dx = buffer.GetVertices()[moveFrom].x;
            for (size_t v = moveFrom; v < count; ++v)
            {
                buffer.VertexAt(v).x -= dx;
                buffer.VertexAt(v).y += lineHeight;
            }
            // The pen moves with the word, so the next glyph keeps its advance.
            m_Pen.x -= dx;
        }
        else
            m_Pen.x = 0.0f;
        m_Pen.y += lineHeight;
        m_LastSpace = -1;
    }
}

void CFormattedTextNode::CenterLastLine()
{
    float minX = 0.0f, maxX = 0.0f;
    bool any = false;
    auto rangeEnd = [&](const std::pair<Fragment*, size_t>& piece) {
        size_t end = piece.first->m_Buffer.GetVertices().size();
        // For the fragment being written, vertices from the last space on belong to the word that
        // wraps, so they are left out of the line.
        if (piece.first == m_Current && m_LastSpace >= 0)
            end = std::min(end, size_t(m_LastSpace));
        return end;
    };
    for (const auto& piece : m_LinePieces)
    {
        const std::vector<Vector3>& vertices = piece.first->m_Buffer.GetVertices();
        for (size_t v = piece.second; v < rangeEnd(piece); ++v)
        {
            minX = any ? std::min(minX, vertices[v].x) : vertices[v].x;
            maxX = any ? std::max(maxX, vertices[v].x) : vertices[v].x;
            any = true;
        }
    }
    if (any)
    {
        // The shift centres the line's extent in the rect, rounded to whole units: width 100 with
        // x from 10 to 70 gives floor(20 + 0.5) = 20.
        const float shift = std::floor((m_Rect.width - (maxX - minX)) * 0.5f + 0.5f);
        for (const auto& piece : m_LinePieces)
            for (size_t v = piece.second; v < rangeEnd(piece); ++v)
                piece.first->m_Buffer.VertexAt(v).x += shift;
    }
    m_LinePieces.clear();
    if (m_Current)
    {
        const size_t count = m_Current->m_Buffer.GetVertices().size();
        // The next line starts with the current fragment's wrapped word (after the space's 4
        // vertices) or, with no space, at its end.
        const size_t from = m_LastSpace >= 0 ? std::min(count, size_t(m_LastSpace) + 4) : count;
        m_LinePieces.emplace_back(m_Current, from);
    }
}

void CFormattedTextNode::GenerateEditorRenderFragments()
{
    // The outline is drawn only for a selected node with a positive rect and an existing renderer.
    if (!HasFlag(NF_Selected) || m_Rect.width <= 0.0f || m_Rect.height <= 0.0f || !GRenderer)
        return;
    CTransform* transform = GetNearestTransform();
    if (!transform)
        return;
    const Vector3 origin = transform->GetWorldPosition();
    const FRect outline(origin.x + m_Rect.x, origin.y + m_Rect.y, m_Rect.width, m_Rect.height);
    if (RenderObject* object = GRenderer->AddRect(m_RenderPasses, outline, Color(1.0f, 0.0f, 0.0f, 0.7f), false,
                                                  false, true))
        object->m_Depth = int16_t(GetAbsoluteLayer() + 10);
}
