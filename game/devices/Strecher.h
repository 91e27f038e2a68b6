#pragma once
#include "core/math/Matrix.h"
#include "core/math/Ranges.h"
#include "scene/Node.h"

class CSpriteNode;
class CGOWebObject;

// A sprite that now and then stretches out across the level and pulls back; while out it destroys the
// flying copy it touches. The stretch runs along the sprite's x axis from its origin, the picture
// repeating along it; the sprite's first child rides at the stretched end. Main thread only.
class CGOStrecher : public CNode
{
    VESK_DECLARE_CLASS(CGOStrecher, CNode)
public:
    static constexpr float ThrowGrace = 0.1f;

    CGOStrecher();
    void InitClass(CPropertyBuilder& builder);

    void OnPlay() override;
    void OnTick(float dt) override;
    void OnRelease() override;

    bool IsOut() const;
    // 0 (gone) to 1 (fully out).
    float GetStretch() const { return m_Stretch; }
    // The sprite's texture coordinates: u scaled by the stretched length, so the picture repeats along it.
    const Matrix& GetTextureMatrix() const { return m_TextureMatrix; }

    // --- Reflected ---
    float m_StrechTime = 0.2f;
    float m_StartDelay = -1.0f;
    FloatRange m_VisibleInterval = FloatRange{1.0f, 2.0f};
    FloatRange m_HiddenInterval = FloatRange{1.0f, 2.0f};

private:
    void UpdateStretch();
    void BindTextureMatrix();
    void HitTest();

    CSpriteNode* m_Sprite = nullptr;
    float m_Timer = 0.0f;
    float m_PhaseLength = 0.0f;
    float m_Stretch = 0.0f;
    float m_Width = 1.0f;
    Matrix m_TextureMatrix;
    CGOWebObject* m_SeenFlying = nullptr;
    float m_SeenFlyingAt = 0.0f;
};
