/*
 * Draws a string with a bitmap font as one textured render object holding a quad per glyph, and
 * turns the same node into a one-line entry field while editing. CreateRenderObjects first runs
 * AnalyzeText, which walks the UTF-8 bytes once and records, per byte, a layout mark (line break,
 * ellipsis dot or stop) and the glyph it found. A second walk over those marks emits the quads and
 * records where each line's vertices start, and AlignLines then shifts whole lines by their
 * measured widths. SetText, Edit, property changes and font rebuilds all lead back to
 * CreateRenderObjects, and m_LastText holds the last drawn text so that unchanged text is not
 * rebuilt.
 */
#include "gui/TextNode.h"

#include "core/Check.h"
#include "gui/FontResource.h"
#include "gui/GuiSounds.h"
#include "gui/Utf8.h"
#include "reflection/PropertyBuilder.h"
#include "render/RenderObject.h"
#include "render/Renderer.h"
#include "resources/ResourceManager.h"
#include "scene/Game.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>

VESK_IMPLEMENT_CLASS(CTextNode, 0)

float CTextNode::s_EditBlinkDelay = 0.0f;
// Shared blink state: every editing node's tick counts down the same delay and toggles the same
// flag.
bool CTextNode::s_EditBlinkHidden = false;

namespace
{
// Seconds between cursor toggles in OnTick.
constexpr float kBlinkPeriod = 0.33f;
// Space kept free at the right of Rect in editable nodes, so the cursor fits before the wrap
// point.
constexpr int kEditWrapMargin = 10;

// The characters allowed when OnlyStandardChars is set: ASCII letters, digits, space, '-' and '.'.
bool IsStandardChar(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '.';
}

// Strips leading and trailing whitespace; a string of only whitespace yields an empty one.
std::string Trim(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && std::isspace((unsigned char)text[first]))
        ++first;
    while (last > first && std::isspace((unsigned char)text[last - 1]))
        --last;
    return text.substr(first, last - first);
}
} // namespace

CTextNode::CTextNode()
{
    m_BlendMode = BM_Alpha;
    m_RenderPasses = RPASS_GUI_2D ? RPASS_GUI_2D : 8;
}

void CTextNode::InitClass(CPropertyBuilder& builder)
{
    // Every property is editable; changes come back through OnPropertyPostChange.
    constexpr unsigned char E = IProperty::PF_Editable;
    VESK_PROPERTY(builder, Text, E);
    VESK_PROPERTY(builder, Font, E);
    VESK_PROPERTY(builder, 3DScale, E);
    VESK_PROPERTY(builder, Size, E);
    VESK_PROPERTY(builder, LineHeight, E);
    VESK_PROPERTY(builder, Outline, E);
    VESK_PROPERTY(builder, BlackOutline, E);
    VESK_PROPERTY(builder, ForceAutohint, E);
    VESK_PROPERTY(builder, Orientation, E);
    VESK_PROPERTY(builder, HAlign, E);
    VESK_PROPERTY(builder, AnchorPoint, E);
    VESK_PROPERTY(builder, Rect, E);
    VESK_PROPERTY(builder, DataField, E);
    VESK_PROPERTY(builder, Editable, E);
    VESK_PROPERTY(builder, TextLengthLimit, E);
    VESK_PROPERTY(builder, OnlyStandardChars, E);
    VESK_PROPERTY(builder, Scrollable, E);
    VESK_PROPERTY(builder, Password, E);
    VESK_PROPERTY(builder, AcceptChangesOnLostFocus, E);
    VESK_PROPERTY(builder, Order, E);
}

// ---------------------------------------------------------------------------------------------------
// Font

std::string CTextNode::ResolveFontKey(std::string& face, unsigned short& size, unsigned short& outline,
                                      bool blackOutline, bool& forceAutohint)
{
    // An unset face takes the default face and size before the legacy mapping runs, so it ends up
    // as "bellgotblack" at 14.
    if (face.empty())
    {
        face = "bellgotstdblack";
        size = 14;
    }
    struct Legacy
    {
        const char* from;
        const char* to;
        int size; // 0 keeps the size
    };
    static const Legacy s_Legacy[] = {
        {"bellgothic10", "bellgot", 10},      {"bellgothicbold9", "bellgotblack", 10},
        {"bellgothicblack10", "bellgotblack", 10}, {"bellgothicblack14", "bellgotblack", 14},
        {"arialbold15", "bellgotblack", 14},  {"bellgotstdblack", "bellgotblack", 0},
        {"bellgotstdlight", "bellgot", 0},    {"small", "small", 8},
    };
    // There is no break, so each entry is tested against the face as already rewritten by earlier
    // entries.
    for (const Legacy& legacy : s_Legacy)
        if (face == legacy.from)
        {
            face = legacy.to;
            if (legacy.size)
                size = (unsigned short)legacy.size;
        }
    // Applied after mapping, so "bellgothic10" ends up here too: the caller's outline and autohint
    // fields are overwritten before the key is made.
    if (size == 10 && face == "bellgot")
    {
        forceAutohint = true;
        outline = 0;
    }
    return CFontResource::MakeKey(face, size, outline, blackOutline, forceAutohint);
}

void CTextNode::LoadFont()
{
    const std::string key = ResolveFontKey(m_Font, m_Size, m_Outline, m_BlackOutline, m_ForceAutohint);
    // With no resource manager the node keeps no font and CreateRenderObjects draws nothing.
    m_FontResource = GResourceManager ? GResourceManager->GetResource<CFontResource>(key) : nullptr;
    if (m_FontResource || !GResourceManager)
        return;
    VeskLog(LOG_General, "Text '%s': font '%s' is not available; using the universal font", m_Name.c_str(),
            key.c_str());
    // The fallback overwrites Font and Size, so later loads ask for the fallback face directly; if
    // that is missing too, the font stays null.
    m_Font = "bellgotblack";
    m_Size = 12;
    m_FontResource = GResourceManager->GetResource<CFontResource>(
        CFontResource::MakeKey(m_Font, m_Size, m_Outline, m_BlackOutline, m_ForceAutohint));
}

const BMChar* CTextNode::GlyphFor(uint16_t code) const
{
    if (!m_FontResource)
        return nullptr;
    // Password nodes look up '*' for every character, so layout widths and quads all come from
    // that glyph.
    return m_FontResource->GetChar(m_Password ? uint16_t('*') : code);
}

// ---------------------------------------------------------------------------------------------------
// Life cycle

void CTextNode::OnInitialize()
{
    CDrawableNode::OnInitialize();
    // Text in a perspective pass is authored with a tiny scale: glyphs are built at that scale instead.
    if (m_Transform && m_Transform->GetScale().x < 0.1f)
    {
        m_3DScale = m_Transform->GetScale().x;
        m_Transform->SetScale(Vector3(1.0f, 1.0f, 1.0f));
    }
    // Editable and scrollable nodes are registered for input and ticks up front; Edit joins the
    // others later.
    if (m_Editable || m_Scrollable)
        JoinInputAndTick();
    if (m_Scrollable)
    {
        // Scrollable text keeps its scroll offset in the transform's extra data, which SetText
        // clears, so both must exist.
        if (!m_Transform)
            CreateTransform();
        if (!m_Transform->GetExtra())
            m_Transform->CreateExtra();
    }
    LoadFont();
}

void CTextNode::JoinInputAndTick()
{
    // The flags are set first, then the node is announced to its world again; a node without a
    // world gets only the flags.
    SetFlag(NF_ReceivesInput | NF_Tickable);
    if (CWorld* world = GetWorld())
        world->OnNodeAddToWorld(this);
}

void CTextNode::SetText(const std::string& text)
{
    // A scroll offset is cleared so new text starts at its origin.
    if (m_Transform && m_Transform->GetExtra())
    {
        m_Transform->GetExtra()->m_Position = Vector3();
        RequestUpdateTransform();
    }
    m_Text = text;
    // The limit counts bytes, not characters; 0 means no limit.
    if (m_TextLengthLimit != 0 && m_Text.size() > m_TextLengthLimit)
        m_Text.resize(m_TextLengthLimit);
    // Compared with the last drawn text, not the previous m_Text.
    if (IsAttached() && m_Text != m_LastText)
        CreateRenderObjects();
}

void CTextNode::Rebuild()
{
    // Forgets the drawn text so the next SetText with the same text still rebuilds; the rebuild
    // itself happens only when the node is attached.
    m_LastText = "-1";
    if (IsAttached())
        CreateRenderObjects();
}

void CTextNode::OnFontChanged() { Rebuild(); }

void CTextNode::OnPropertyPostChange(IProperty* property)
{
    CDrawableNode::OnPropertyPostChange(property);
    // Any property may be Font, Size or a style flag, so an attached node reloads its font before
    // rebuilding.
    if (IsAttached())
        LoadFont();
    Rebuild();
}

void CTextNode::SetScissorRect(FRect* rect)
{
    m_Scissor = rect;
    CDrawableNode::SetScissorRect(rect);
}

// ---------------------------------------------------------------------------------------------------
// Layout

void CTextNode::AnalyzeText()
{
    // Mark per byte: ' ' plain, '\n' a new line starts here, '.' drawn as a dot, '!' drawing stops
    // here.
    m_BlockSize = Vector2(0.0f, 0.0f);
    // A line height of 0 is replaced by the font's, written back into the property and clamped to
    // 0..255.
    if (m_LineHeight == 0 && m_FontResource)
        m_LineHeight = (unsigned char)std::clamp(m_FontResource->GetLineHight(), 0, 255);
    const float lineHeight = float(m_LineHeight);
    unsigned lines = 1;
    float x = 0.0f, y = 0.0f;
    // Byte index of the last space on the current line, -1 when there is none; widthAtSpace is the
    // line width before that space.
    long lastSpace = -1;
    float widthAtSpace = 0.0f;
    m_CurrentLineWidth = 0;
    m_Marks.assign(m_Text.size(), ' ');
    m_LayoutGlyphs.assign(m_Text.size(), nullptr);
    m_LayoutMissed = false;
    const char* text = m_Text.data();
    const size_t size = m_Text.size();
    // Wrapping needs a positive Rect width and is off for scrollable text; x starts at 0, so
    // Rect.x moves the wrap point.
    const bool wraps = !m_Scrollable && m_Rect.width > 0.0f;
    const float wrapAt = m_Rect.x + m_Rect.width - float(m_Editable ? kEditWrapMargin : 0);
    size_t length = 0;
    for (size_t i = 0; i < size; i += length)
    {
        const uint16_t code = CUtf8::Decode(text, size, i, length);
        m_Marks[i] = ' ';
        // '|' is an explicit break just like '\n'; the break byte gets no glyph and the remembered
        // space is reset.
        if (code == '\n' || code == '|')
        {
            y += lineHeight;
            m_BlockSize.x = std::max(m_BlockSize.x, x);
            ++lines;
            x = 0.0f;
            m_Marks[i] = '\n';
            lastSpace = -1;
            continue;
        }
        const BMChar* glyph = GlyphFor(code);
        m_LayoutGlyphs[i] = glyph;
        // A missing glyph, or one the font substituted with another code, flags the text so the
        // font prepares its characters; password text is exempt because every glyph is '*'.
        if (!m_Password && (!glyph || glyph->m_Code != code))
            m_LayoutMissed = true;
        if (!glyph)
            continue;
        x += float(glyph->m_XAdvance);
        // A space records where the line may be split; widthAtSpace leaves out the space's own
        // advance.
        if (code == ' ')
        {
            lastSpace = long(i);
            widthAtSpace = x - float(glyph->m_XAdvance);
        }
        size_t stop = i; // where drawing stops if this line does not fit
        // Trace with advances of 12, wrapAt 60 and "aaaa bbbb": the space at byte 4 brings x to
        // 60, so byte 5 is marked '\n', the block width takes 48, x restarts at 12 for the 'b',
        // and the scan resumes at byte 6.
        if (wraps && x >= wrapAt)
        {
            // Editable text, and lines without a usable space, break before the current character
            // instead; it moves to the new line with x equal to its advance.
            if (!m_Editable && lastSpace >= 0 && size_t(lastSpace) + 1 < size)
            {
                // The word after the last space moves to the new line; the scan resumes after its first
                // character.
                const size_t next = size_t(lastSpace) + 1;
                m_Marks[next] = '\n';
                m_BlockSize.x = std::max(m_BlockSize.x, widthAtSpace);
                size_t nextLength = 0;
                const uint16_t firstCode = CUtf8::Decode(text, size, next, nextLength);
                const BMChar* first = GlyphFor(firstCode);
                m_LayoutGlyphs[next] = first;
                for (size_t k = next + 1; k < next + nextLength; ++k)
                    m_Marks[k] = ' ';
                x = first ? float(first->m_XAdvance) : 0.0f;
                i = next;
                length = nextLength;
                stop = next;
            }
            else
            {
                m_Marks[i] = '\n';
                m_BlockSize.x = std::max(m_BlockSize.x, x - float(glyph->m_XAdvance));
                x = float(glyph->m_XAdvance);
            }
            y += lineHeight;
            ++lines;
            lastSpace = -1;
        }
        // Width of the line in progress, truncated to whole units; its last value widens the block
        // at the end.
        m_CurrentLineWidth = short(x);
        // A positive Rect height stops the layout once a line starts at or below it; editable text
        // stops as soon as a second line would begin, keeping the field to one line.
        if (m_Rect.height > 0.0f && (y >= m_Rect.height || (y > 0.0f && m_Editable)))
        {
            // Non-editable text turns the three bytes before the stop into dots: a stop at byte 20
            // marks bytes 17 to 19.
            if (!m_Editable && stop > 3)
                for (size_t k = stop - 3; k < stop; ++k)
                    m_Marks[k] = '.';
            // '!' ends the drawing walk; the block height keeps the value of the last line that
            // fit.
            m_Marks[stop] = '!';
            break;
        }
        // The block height covers the current line: the third line with a line height of 20 gives
        // 60.
        m_BlockSize.y = y + lineHeight;
    }
    // The line count saturates at 255 to fit its byte field.
    m_LineCount = (unsigned char)std::min(lines, 255u);
    m_BlockSize.x = std::max(m_BlockSize.x, float(m_CurrentLineWidth));
}

float CTextNode::GetLineWidth(unsigned line) const
{
    const std::vector<Vector3>& vertices = m_GlyphBuffer.GetVertices();
    if (vertices.empty())
        return 0.0f;
    const size_t first = line == 0 ? 0 : (line - 1 < m_LineStarts.size() ? m_LineStarts[line - 1] : vertices.size());
    const size_t end = line < m_LineStarts.size() ? m_LineStarts[line] : vertices.size();
    // Empty lines, such as two breaks in a row, measure 0.
    if (first >= end)
        return 0.0f;
    const float width = vertices[end - 1].x - vertices[first].x;
    return IsOrtho() ? width : width / m_3DScale;
}

// Uses the same line range as GetLineWidth; dx is in layout units and is scaled in 3D passes to
// match the stored vertices.
void CTextNode::MoveLine(unsigned line, float dx)
{
    const std::vector<Vector3>& vertices = m_GlyphBuffer.GetVertices();
    const size_t first = line == 0 ? 0 : (line - 1 < m_LineStarts.size() ? m_LineStarts[line - 1] : vertices.size());
    const size_t end = line < m_LineStarts.size() ? m_LineStarts[line] : vertices.size();
    const float shift = IsOrtho() ? dx : dx * m_3DScale;
    for (size_t v = first; v < end && v < vertices.size(); ++v)
        m_GlyphBuffer.VertexAt(v).x += shift;
}

void CTextNode::AlignLines()
{
    const unsigned lines = unsigned(m_LineStarts.size()) + 1;
    for (unsigned line = 0; line < lines; ++line)
    {
        const float width = GetLineWidth(line);
        float shift = 0.0f;
        // Centring with a Rect width of 200 and a line of 150 shifts the line by 25; with no Rect
        // the line is centred on the origin. Right alignment without a Rect leaves lines in place,
        // and shifts are floored to whole units.
        if (m_HAlign == HA_Center)
            shift = m_Rect.width > 0.0f ? (m_Rect.width - width) / 2.0f : -width / 2.0f;
        else if (m_HAlign == HA_Right)
            shift = m_Rect.width > 0.0f ? m_Rect.width - width : 0.0f;
        MoveLine(line, std::floor(shift));
    }
}

// ---------------------------------------------------------------------------------------------------
// Glyph quads

void CTextNode::CreateRenderObjects()
{
    // A text that changes keeps its render object (the renderer need not sort it in again) as long as
    // it draws from the same texture; everything else starts afresh.
    CTransform* transform = GetNearestTransform();
    // Reuse needs exactly one render object that uses the font's texture and this transform's
    // world matrix.
    const bool reuse = m_FontResource && IsAttached() && transform && GetRenderObjects().size() == 1 &&
                       GetRenderObjects()[0]->m_Texture == m_FontResource->GetTexture() &&
                       GetRenderObjects()[0]->m_Matrix == &transform->m_WorldMatrix;
    if (!reuse)
        ReleaseRenderObjects();
    if (!m_FontResource || !IsAttached())
        return;
    VESK_CHECK(transform, "Null Sprite Transform: %s", m_Name.c_str());
    // Line starts are rebuilt along with the quads, and the layout must run first because the walk
    // below reads its marks and glyphs.
    m_LineStarts.clear();
    AnalyzeText();
    // Characters the font lacks are made from its face before the next frame is drawn.
    if (m_LayoutMissed)
        m_FontResource->PrepareCharsUTF8(m_Text.c_str());
    m_GlyphBuffer.Clear();
    const bool ortho = IsOrtho();
    const bool snap = (transform->GetFlags() & TF_SnapToPixel) != 0;
    const float lineHeight = float(m_LineHeight);
    // Vertical text steps down by the height of 'W', so every character takes the same step.
    const BMChar* tallW = m_Orientation == OR_Vertical ? GlyphFor('W') : nullptr;
    float x = 0.0f, y = 0.0f;
    const char* text = m_Text.data();
    const size_t size = m_Text.size();
    size_t length = 0;
    for (size_t i = 0; i < size; i += length)
    {
        uint16_t code = CUtf8::Decode(text, size, i, length);
        const char mark = m_Marks[i];
        if (mark == '!')
            break;
        // An ellipsis mark draws a dot in place of the character.
        if (mark == '.')
            code = '.';
        else if (mark == '\n')
        {
            // In 3D passes lines step toward negative y, and quads there extend downward from y0.
            y += ortho ? lineHeight : -lineHeight;
            // Each line start is the vertex count at the break, clamped to fit 16 bits.
            m_LineStarts.push_back(uint16_t(std::min<size_t>(m_GlyphBuffer.GetVertices().size(), 0xFFFF)));
            x = 0.0f;
            // Break characters and a space at a wrap point start the new line without a quad; any
            // other character at a wrap point is drawn as the new line's first.
            if (code == '\n' || code == '|' || code == ' ')
                continue;
        }
        else if (code == '\n' || code == '|')
            continue;
        // Glyphs found by the layout are reused so both walks agree; only dots are looked up
        // again.
        const BMChar* glyph = mark == '.' ? GlyphFor(code) : m_LayoutGlyphs[i];
        if (!glyph)
            continue;
        const float w = float(glyph->m_Width), h = float(glyph->m_Height);
        // Vertical text centres each glyph on x = 0 and rounds it; horizontal text adds the
        // glyph's offset to the pen position.
        float x0 = m_Orientation == OR_Vertical ? std::floor(x - w / 2.0f + 0.5f) : x + float(glyph->m_XOffset);
        float y0 = ortho ? y + float(glyph->m_YOffset) : y - float(glyph->m_YOffset);
        // With a block of 120 by 40 and an anchor of (0.5, 0.5), every quad moves 60 left and 20
        // up in 2D; in 3D the y correction has the opposite sign to match the flipped axis.
        x0 -= m_BlockSize.x * m_AnchorPoint.x;
        y0 = ortho ? y0 - m_BlockSize.y * m_AnchorPoint.y : y0 + m_BlockSize.y * m_AnchorPoint.y;
        if (snap)
        {
            x0 = std::floor(x0 + 0.5f);
            y0 = std::floor(y0 + 0.5f);
        }
        const float* uv = glyph->m_UV;
        if (ortho)
            m_GlyphBuffer.AddQuad2DT(Vector2(x0, y0), TexCoord(uv[0], uv[1]), Vector2(x0 + w, y0),
                                     TexCoord(uv[2], uv[3]), Vector2(x0, y0 + h), TexCoord(uv[4], uv[5]),
                                     Vector2(x0 + w, y0 + h), TexCoord(uv[6], uv[7]));
        else
        {
            const float s = m_3DScale;
            // 3D quads scale both position and size by m_3DScale.
            m_GlyphBuffer.AddQuad2DT(Vector2(x0 * s, y0 * s), TexCoord(uv[0], uv[1]), Vector2((x0 + w) * s, y0 * s),
                                     TexCoord(uv[2], uv[3]), Vector2(x0 * s, (y0 - h) * s), TexCoord(uv[4], uv[5]),
                                     Vector2((x0 + w) * s, (y0 - h) * s), TexCoord(uv[6], uv[7]));
        }
        if (m_Orientation == OR_Vertical)
            y += float(tallW ? tallW->m_Height : m_LineHeight) + 2.0f;
        else
            x += float(glyph->m_XAdvance);
    }
    // Alignment runs on the finished vertices, because line widths are measured from them.
    if (m_HAlign == HA_Center || m_HAlign == HA_Right)
        AlignLines();
    // Recorded before the validity check, so an empty result is not rebuilt again for the same
    // text.
    m_LastText = m_Text;
    // A buffer with nothing to draw drops the render object, including a reused one.
    if (!m_GlyphBuffer.IsValid())
    {
        ReleaseRenderObjects();
        return;
    }
    // The reused object only takes the new vertices; its matrix, texture and blend mode stay as
    // they were.
    if (reuse)
    {
        m_GlyphBuffer.SetToRenderObject(GetRenderObjects()[0]);
        return;
    }
    RenderObject* object = NewRenderObject(false);
    if (!object)
        return;
    m_GlyphBuffer.SetToRenderObject(object);
    object->m_Matrix = &transform->m_WorldMatrix;
    object->m_Texture = m_FontResource->GetTexture();
    object->m_BlendMode = int(m_BlendMode);
    // The colour is referenced by pointer, so later m_Color changes show without a rebuild.
    object->m_ColorRef = &m_Color;
    object->m_MaterialKind = RenderObject::RM_Texture;
}

// ---------------------------------------------------------------------------------------------------
// Editing

void CTextNode::Edit(bool on)
{
    // Repeated calls with the same state return early, so the saved text and the cursor are added
    // only once.
    if (on == m_Editing)
        return;
    m_Editing = on;
    if (on)
    {
        // The text before editing is kept for Escape; the appended '_' cursor counts toward
        // TextLengthLimit.
        m_TextBeforeEdit = m_Text;
        m_Text += "_";
    }
    else
    {
        // Ending removes the last byte when the text holds an underscore, then trims whitespace.
        if (m_Text.find('_') != std::string::npos && !m_Text.empty())
            m_Text.pop_back();
        m_Text = Trim(m_Text);
    }
    Rebuild();
    // Nodes that were not editable at initialization join input and ticks here.
    if (!HasFlag(NF_ReceivesInput))
        JoinInputAndTick();
}

bool CTextNode::OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data)
{
    if (!m_Editing)
        return false;
    if (int(action) == 10)
    {
        // Text from a platform entry facility, zero-terminated.
        SetText(data ? static_cast<const char*>(data) : "");
        return true;
    }
    if (action != InputAction::IA_Char)
        return false;
    // For character events the device argument carries the character code.
    const int code = device;
    // 27 is Escape: it restores the text saved by Edit and announces the end; m_Editing itself is
    // left unchanged.
    if (code == 27)
    {
        GuiSounds().PlaySample("click");
        SetText(m_TextBeforeEdit);
        if (GGame)
            GGame->SendGlobalMessage("FinishedTextEditing", 0);
        return true;
    }
    // 13 is Enter: it keeps the text and sets the flag that IsAccepted reports.
    if (code == 13)
    {
        GuiSounds().PlaySample("click");
        if (GGame)
            GGame->SendGlobalMessage("FinishedTextEditing", 0);
        m_Accepted = true;
        return true;
    }
    GuiSounds().PlaySample("key");
    // 8 is Backspace; it needs more than the cursor alone to remove anything.
    if (code == 8)
    {
        if (m_Text.size() > 1)
        {
            // Whole characters: a multi-byte character goes at once.
            size_t cut = m_Text.size() - 1;
            // For "aé_", whose bytes are 61 C3 A9 5F, cut goes 3, 2, 1 and stops on the lead byte
            // C3, leaving "a_".
            do
                --cut;
            while (cut > 0 && (static_cast<unsigned char>(m_Text[cut]) & 0xC0) == 0x80);
            SetText(m_Text.substr(0, cut) + "_");
        }
        return true;
    }
    // Once the text, cursor byte included, is full, further characters are swallowed.
    if (m_TextLengthLimit != 0 && m_Text.size() >= m_TextLengthLimit)
        return true;
    // Control codes, codes beyond 16 bits and, when restricted, non-standard characters are
    // refused; re-applying the text also clears the scroll offset.
    if (code < 32 || code > 0xFFFF || (m_OnlyStandardChars && !IsStandardChar(code)))
    {
        SetText(m_Text);
        return false;
    }
    std::string typed = CUtf8::Encode(uint16_t(code));
    // A multi-byte character that would pass the limit is dropped whole.
    if (m_TextLengthLimit != 0 && m_Text.size() + typed.size() > m_TextLengthLimit)
        return true;
    // The new character goes in before the trailing cursor byte.
    const size_t cursor = m_Text.empty() ? 0 : m_Text.size() - 1;
    SetText(m_Text.substr(0, cursor) + typed + m_Text.substr(cursor));
    return false;
}

void CTextNode::OnTick(float dt)
{
    // The cursor blinks only while the node is editing and has something drawn.
    if (!m_Editing || GetRenderObjects().empty())
        return;
    s_EditBlinkDelay -= dt;
    if (s_EditBlinkDelay >= 0.0f)
        return;
    s_EditBlinkDelay = kBlinkPeriod;
    s_EditBlinkHidden = !s_EditBlinkHidden;
    RenderObject* object = GetRenderObjects().front();
    const int triangles = int(m_GlyphBuffer.GetIndices().size() / 3);
    // In the hidden phase two fewer triangles are drawn, which leaves out the last quad, the
    // trailing '_' cursor; the count is clamped at 0.
    object->m_Count = uint16_t(std::max(0, s_EditBlinkHidden ? triangles - 2 : triangles));
}

// ---------------------------------------------------------------------------------------------------
// Picking and the editor

bool CTextNode::OnInputHitTest(const Vector3& position)
{
    // Only nodes with at least one event listener take hits.
    bool listens = false;
    for (unsigned char event = 0; event < NumEvents && !listens; ++event)
        listens = HasEventListener(event);
    CTransform* transform = GetNearestTransform();
    if (!listens || !transform)
        return false;
    const Vector3 origin = transform->GetWorldPosition();
    FRect area;
    // A Rect with both sizes above -1 (the default) is the hit area, offset from the world origin;
    // otherwise the laid-out block is used, scaled by the world scale and shifted by the anchor.
    if (m_Rect.width > -1.0f && m_Rect.height > -1.0f)
        area = FRect(origin.x + m_Rect.x, origin.y + m_Rect.y, m_Rect.width, m_Rect.height);
    else
    {
        const Vector3 scale = m_Transform ? m_Transform->GetWorldScale() : Vector3(1.0f, 1.0f, 1.0f);
        const float w = m_BlockSize.x * scale.x, h = m_BlockSize.y * scale.y;
        area = FRect(origin.x - w * m_AnchorPoint.x, origin.y - h * m_AnchorPoint.y, w, h);
    }
    // The hit area is half-open: it includes the left and top edges but not the right and bottom
    // ones.
    return area.x <= position.x && area.y <= position.y && position.x - area.x < area.width &&
           position.y - area.y < area.height;
}

void CTextNode::GenerateEditorRenderFragments()
{
    // Only a selected node with a real Rect gets an outline, a translucent red rectangle drawn 10
    // layers above the node.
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
