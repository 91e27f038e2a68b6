#pragma once
#include "core/math/TexCoord.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "drawables/DrawableNode.h"

#include <string>
#include <vector>

class CTexture;

// A textured rectangle: most of the picture is made of these. The quad is built once into a render
// object that refers to the node's world matrix and colour, so moving or tinting needs no rebuild.
//
//   CSpriteNode* leaf = CObject::CreateObject<CSpriteNode>();
//   leaf->CreateTransform();
//   leaf->m_Size = Vector2(2.0f, 0.0f);   // 2 units wide, height from the texture's aspect
//   leaf->SetTexture("leaf_01");          // "textures/leaf_01.png" or an atlas entry
//
// The texture is requested through GResourceManager and counted while the sprite holds it. Main
// thread only.
class CSpriteNode : public CDrawableNode
{
    VESK_DECLARE_CLASS(CSpriteNode, CDrawableNode)
public:
    // Set while a grid deformer draws the sprite instead (the sprite then builds nothing).
    static constexpr unsigned SNF_DeformedByGrid = 0x80000;

    void InitClass(CPropertyBuilder& builder);

    // Stores the name; an attached sprite rebuilds at once.
    void SetTexture(const std::string& texture);
    // Stores the anchor and rebuilds an attached sprite.
    void SetAnchorPoint(const Vector2& anchor);
    // m_Size resolved against the texture: negative components are multiples of its size in texels, a 0
    // component follows its aspect ratio. `original` measures on the size before atlas trimming.
    Vector2 GetRealSize(bool original) const;
    // The texture in use (the frame's for animated sprites); null when none could be loaded.
    CTexture* GetTextureObject() const { return m_TextureObject; }
    // The quad's four corners in strip order, in the node's local space.
    const Vector3* GetQuad() const { return m_Quad; }

    void OnInitialize() override;
    void OnRelease() override;
    void CreateRenderObjects() override;
    // `position` in the node's pass units; inclusive of the quad's edges.
    bool OnInputHitTest(const Vector3& position) override;
    void OnPropertyPostChange(IProperty* property) override;
    void GenerateEditorRenderFragments() override {}

    // --- Reflected ---
    Vector2 m_Size = Vector2(-1.0f, -1.0f);
    Vector2 m_AnchorPoint = Vector2(0.5f, 0.5f);
    std::string m_Texture;

protected:
    // A texture the caller keeps counted itself (animation frames); the sprite only shows it.
    void ShowUncountedTexture(CTexture* texture);
    void ReleaseTexture();

    CTexture* m_TextureObject = nullptr;
    bool m_TextureCounted = false;
    alignas(16) Vector3 m_Quad[4];
    // When not empty, replaces the texture's coordinates (four corners).
    std::vector<TexCoord> m_OwnTexCoords;
};
