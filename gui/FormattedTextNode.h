#pragma once
#include "core/Name.h"
#include "core/math/Color.h"
#include "core/math/Rect.h"
#include "core/math/Vector2.h"
#include "drawables/DrawableNode.h"
#include "render/TriangleBuffer.h"

#include <sparsehash/dense_hash_map>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFontResource;
struct FormattedTextStyle;

// A text block in which parts are marked up with named styles ("<span class='gold'>200</span>"),
// each style bringing its own font and colour; "<br>" breaks the line. The block wraps at Rect's
// width and can centre each line. Every style in use gets its own triangle buffer and render object,
// so the block costs one draw call per font and colour. A style missing from the table is reported on
// the console ("Text Style Not Found: %s") and drawn in the node's own font and colour.
//
//   FormattedTextStyle* gold = CFormattedTextNode::AddStyle("gold");
//   gold->m_Face = "bellgotblack"; gold->m_Size = 14; gold->m_Color = Color(1, 0.8f, 0.2f, 1);
//   node->SetText("You won <span class='gold'>3 stars</span>!");
//
// Main thread only.
class CFormattedTextNode : public CNode
{
    VESK_DECLARE_CLASS(CFormattedTextNode, CNode)
public:
    CFormattedTextNode();
    ~CFormattedTextNode() override;
    void InitClass(CPropertyBuilder& builder);

    // The style of that name, created empty (and cached) when missing; the caller fills it.
    static FormattedTextStyle* AddStyle(const std::string& name);
    // Deletes every style.
    static void ReleaseCache();

    // Rebuilds an attached node when the text changed.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_Text; }
    CFontResource* GetDefaultFont() const { return m_DefaultFont; }
    bool UsesFont(const CFontResource* font) const;
    void OnFontChanged();

    void OnInitialize() override;
    void OnRelease() override;
    void CreateRenderObjects() override;
    void OnPropertyPostChange(IProperty* property) override;
    void GenerateEditorRenderFragments() override;
    void OnDataBind() override {}

    // One buffer and render object per style in use; the first is the unstyled one.
    struct Fragment
    {
        CName m_StyleId;
        FormattedTextStyle* m_Style = nullptr;
        TriangleBuffer m_Buffer;
        RenderObject* m_Object = nullptr;
    };
    const std::vector<std::unique_ptr<Fragment>>& GetFragments() const { return m_Fragments; }

    // --- Reflected ---
    std::string m_Font = "bellgot";
    unsigned char m_Size = 10;
    std::string m_Text = "Sample Text!";
    Color m_Color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    unsigned char m_LineHeight = 0;
    EGUIHAlignment m_HAlign = HA_Left;
    FRect m_Rect = FRect(0.0f, 0.0f, -1.0f, -1.0f);
    std::string m_DataField;

    static google::dense_hash_map<std::string, FormattedTextStyle*> s_StyleCache;

protected:
    void AddTextFragment(const std::string& text, const std::string& style);
    void CenterLastLine();

private:
    void LoadDefaultFont();
    Fragment* FragmentFor(const std::string& style);
    CFontResource* FontOf(const Fragment& fragment) const;
    void Rebuild();

    CFontResource* m_DefaultFont = nullptr;
    std::string m_LastText = "-1";
    std::vector<std::unique_ptr<Fragment>> m_Fragments;
    Vector2 m_Pen;
    std::vector<std::pair<Fragment*, size_t>> m_LinePieces;
    long m_LastSpace = -1;
    Fragment* m_Current = nullptr;
};
