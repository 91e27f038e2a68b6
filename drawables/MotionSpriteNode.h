#pragma once
#include "core/math/Matrix.h"
#include "core/math/Vector2.h"
#include "drawables/DrawableNode.h"
#include "drawables/MotionResource.h"

#include <cstdint>
#include <string>

class CTexture;

// Plays a motion sprite ("MotionSprite": the resource "$data/definitions/<name>.mspr"): one render
// object per piece of the current frame, all sharing the node matrix that scales and anchors the
// motion onto the node's world matrix. At the end of a loop the queued animation starts, or node event
// 4 is emitted with a pointer to the animation's name (const std::string*). Main thread only.
//
//   motion->SetAnimation("jump", 1);   // plays "jump" once, then returns to the animation before it
class CMotionSpriteNode : public CDrawableNode
{
    VESK_DECLARE_CLASS(CMotionSpriteNode, CDrawableNode)
public:
    CMotionSpriteNode();
    void InitClass(CPropertyBuilder& builder);

    void SetMotionSprite(const std::string& name);
    // With loops > 0 the animation playing now follows after that many loops; 0 plays endlessly.
    // Nothing restarts when `name` is playing already.
    void SetAnimation(const std::string& name, unsigned char loops);
    // Follows the current animation at the end of its loop.
    void QueueAnimation(const std::string& name);
    bool HasAnimation(const std::string& name) const;
    void RandomizeCurrFrame();
    void SetDestroyAtEnd(bool destroy) { m_DestroyAtEnd = destroy; }
    // Continues another motion sprite's animation where it is (clones).
    void CopyAnimationState(const CMotionSpriteNode& other);

    CMotionResource* GetResource() const { return m_Resource; }
    // Null when none plays (or the resource no longer has it).
    const CMotionResource::SAnimation* GetCurrentAnimation() const;
    float GetCurrentFrame() const { return m_CurrentFrame; }
    const Matrix& GetNodeMatrix() const { return m_NodeMatrix; }
    const std::string& GetQueuedAnimation() const { return m_QueuedAnimation; }

    void OnInitialize() override;
    void OnTick(float dt) override;
    void CreateRenderObjects() override;
    void OnRelease() override;
    void OnPropertyPostChange(IProperty* property) override;

    // --- Reflected ---
    CName m_MotionSprite;
    std::string m_Animation;
    Vector2 m_Size = Vector2(1.0f, 1.0f);
    Vector2 m_AnchorPoint;
    float m_AnimSpeed = 1.0f;

private:
    void RequestResource();
    // Selects m_Animation again even though the name did not change.
    void RestartAnimation();
    void ShowFrame(const CMotionResource::SAnimation& animation, int frame);
    void ReleaseAtlas();

    // An index, not a pointer: a reloaded resource rebuilds its animation list.
    int m_CurrentAnimation = -1;
    float m_CurrentFrame = 0.0f;
    int m_LastFrame = -1;
    Matrix m_NodeMatrix;
    CMotionResource* m_Resource = nullptr;
    CTexture* m_Atlas = nullptr;
    std::string m_QueuedAnimation;
    uint8_t m_LoopsLeft = 0;
    bool m_DestroyAtEnd = false;
};
