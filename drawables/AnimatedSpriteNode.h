#pragma once
#include "drawables/SpriteNode.h"

#include <string>

struct CSprAnimation;

// A sprite that flips through the images of an animation from an ".aspr" definition ("Definition",
// "Animation"). The frame's pivot, not the anchor, places the picture. When a loop ends while the game
// runs it emits node event 4 with a pointer to the animation's name (const std::string*), and the node
// is destroyed if it was told to go at the end. Main thread only.
class CAnimatedSpriteNode : public CSpriteNode
{
    VESK_DECLARE_CLASS(CAnimatedSpriteNode, CSpriteNode)
public:
    CAnimatedSpriteNode();
    void InitClass(CPropertyBuilder& builder);

    // Nothing happens for the animation playing now; otherwise it starts at frame 0.
    void SetAnimation(const std::string& name);
    // Stores the definition and starts the current animation again from its first frame.
    void SetDefinition(const std::string& name);
    bool HasAnimation(const std::string& name) const;
    void SetAnimationSpeed(float speed) { m_AnimationSpeed = speed; }
    float GetAnimationSpeed() const { return m_AnimationSpeed; }
    void SetDestroyAtEnd(bool destroy) { m_DestroyAtEnd = destroy; }
    CSprAnimation* GetCurrentAnimation() const { return m_CurrentAnimation; }
    float GetCurrentFrame() const { return m_CurrentFrame; }

    void OnInitialize() override;
    void OnPlay() override;
    void OnTick(float dt) override;
    void OnRelease() override;
    // The quad is the frame's: set up again after the sprite's own build.
    void CreateRenderObjects() override;
    void OnPropertyPostChange(IProperty* property) override;

    // --- Reflected ---
    std::string m_Definition;
    std::string m_Animation;

protected:
    // Shows frame floor(current frame) on the render object; without an animation or a picture for the
    // frame the object draws nothing.
    void SetupFrame();

private:
    void RestartAnimation();
    void DropAnimation();

    float m_CurrentFrame = 0.0f;
    int m_LastFrame = -1;
    CSprAnimation* m_CurrentAnimation = nullptr;
    float m_AnimationSpeed = 1.0f;
    bool m_DestroyAtEnd = false;
};
