#pragma once
#include "core/math/Matrix.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "scene/Node.h"

class CSpriteNode;
class CTexture;

// Scrolls, turns and scales the texture inside its parent sprite (or inside the grid deformer's mesh
// when its parent is one), through the parent's first render object's texture matrix. Main thread only.
class CSpriteDeformerTexture : public CNode
{
    VESK_DECLARE_CLASS(CSpriteDeformerTexture, CNode)
public:
    CSpriteDeformerTexture();
    void InitClass(CPropertyBuilder& builder);

    // Finds the sprite it drives: the parent, or the grandparent under a grid deformer.
    void OnInitialize() override;
    void OnTick(float dt) override;
    void CreateRenderObjects() override {}

    CSpriteNode* GetSprite() const { return m_Sprite; }
    const Matrix& GetTextureMatrix() const { return m_TextureMatrix; }

    // --- Reflected ---
    Vector2 m_Scale = Vector2(1.0f, 1.0f);
    bool m_ScaleProportionalToSize = false;
    Vector2 m_Offset;
    Vector2 m_ScrollSpeed;
    float m_Rotation = 0.0f;      // degrees
    float m_RotationSpeed = 0.0f; // degrees per second
    Vector3 m_CameraDependency;

private:
    Matrix m_TextureMatrix;
    CSpriteNode* m_Sprite = nullptr;
    CTexture* m_RepeatingTexture = nullptr; // the texture already switched to repeat
};
