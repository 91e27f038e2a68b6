#pragma once
#include "core/math/Rect.h"
#include "core/math/Vector2.h"
#include "drawables/DrawableNode.h"
#include "render/TriangleBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

class CFontResource;
struct BMChar;

// One string drawn with a bitmap font: explicit breaks ("\n" and "|"), word wrap inside Rect, "..."
// where the text no longer fits, line alignment, and one textured render object with a quad per glyph.
// The same node is a one-line entry field while editing (Edit): typed characters change the text, a
// blinking "_" is the cursor, and Enter or Escape is announced with the global message
// "FinishedTextEditing".
//
//   CTextNode* label = CObject::CreateObject<CTextNode>();
//   label->CreateTransform()->SetPosition(Vector3(512, 40, 0));
//   label->m_Font = "bellgotblack";
//   label->m_Size = 26;
//   label->m_HAlign = HA_Center;
//   label->SetText("Level 12|Three stars!");
//
// Layout runs in font texels (reference pixels in 2D passes), x right and y down from (0, 0).
// Main thread only.
class CTextNode : public CDrawableNode
{
    VESK_DECLARE_CLASS(CTextNode, CDrawableNode)
public:
    CTextNode();
    void InitClass(CPropertyBuilder& builder);

    // Resets the scroll offset, keeps at most TextLengthLimit bytes, and rebuilds an attached node
    // when the text changed.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_Text; }
    CFontResource* GetFont() const { return m_FontResource; }
    // Resolves Font, Size and the style flags to a font (see ResolveFontKey); falls back to
    // "bellgotblack" at size 12.
    void LoadFont();
    // Lays the text out into the layout marks, the line count and the block size.
    void AnalyzeText();
    // Starts or ends editing.
    virtual void Edit(bool on);
    bool IsEditing() const { return m_Editing; }
    bool IsAccepted() const { return m_Accepted; }
    // The font's atlas was rebuilt: the glyph quads are made again.
    void OnFontChanged();

    void OnInitialize() override;
    void CreateRenderObjects() override;
    void OnTick(float dt) override;
    bool OnInputEvent(int device, InputAction::EInputAction action, const Vector3& position, void* data) override;
    bool OnInputHitTest(const Vector3& position) override;
    void OnPropertyPostChange(IProperty* property) override;
    void GenerateEditorRenderFragments() override;
    void SetScissorRect(FRect* rect) override;
    void OnSetFocus(CNode* node) override {}
    void OnDataBind() override {}

    // The font key a face, size and style resolve to: an empty face is "bellgotstdblack" at 14, legacy
    // face names map to today's faces and sizes, and "bellgot" at 10 is autohinted without outline.
    // The arguments are updated to what the key says.
    static std::string ResolveFontKey(std::string& face, unsigned short& size, unsigned short& outline,
                                      bool blackOutline, bool& forceAutohint);

    // Layout results, for tests and widgets.
    unsigned GetLineCount() const { return m_LineCount; }
    const Vector2& GetBlockSize() const { return m_BlockSize; }
    const std::string& GetLayoutMarks() const { return m_Marks; }
    const TriangleBuffer& GetGlyphBuffer() const { return m_GlyphBuffer; }

    // The cursor blink shared by every editing node.
    static float s_EditBlinkDelay;
    static bool s_EditBlinkHidden;

    // --- Reflected ---
    std::string m_Text = "Sample Text!";
    std::string m_Font;
    float m_3DScale = 0.01f;
    unsigned short m_Size = 0;
    unsigned char m_LineHeight = 0;
    unsigned short m_Outline = 0;
    bool m_BlackOutline = false;
    bool m_ForceAutohint = false;
    EGUIOrientation m_Orientation = OR_Horizontal;
    EGUIHAlignment m_HAlign = HA_Left;
    Vector2 m_AnchorPoint = Vector2(0.0f, 0.0f);
    FRect m_Rect = FRect(0.0f, 0.0f, -1.0f, -1.0f);
    std::string m_DataField;
    bool m_Editable = false;
    unsigned char m_TextLengthLimit = 0;
    bool m_OnlyStandardChars = false;
    bool m_Scrollable = false;
    bool m_Password = false;
    bool m_AcceptChangesOnLostFocus = false;
    int m_Order = -1;

protected:
    float GetLineWidth(unsigned line) const;
    void MoveLine(unsigned line, float dx);
    void AlignLines();

private:
    const BMChar* GlyphFor(uint16_t code) const;
    void Rebuild();
    void JoinInputAndTick();

    CFontResource* m_FontResource = nullptr;
    bool m_Editing = false;
    bool m_Accepted = false;
    TriangleBuffer m_GlyphBuffer;
    TriangleBuffer m_EditorBuffer;
    std::string m_LastText = "-1";
    std::string m_TextBeforeEdit;
    std::string m_Marks;
    std::vector<const BMChar*> m_LayoutGlyphs; // by byte index, as the layout found them
    bool m_LayoutMissed = false;               // some character had no glyph of its own
    unsigned char m_LineCount = 0;
    Vector2 m_BlockSize;
    short m_CurrentLineWidth = 0;
    std::vector<uint16_t> m_LineStarts;
    FRect* m_Scissor = nullptr;
};
