/*
 * Implements the colour, sprite, effect and text action interfaces, plus the GUI's sample hook, in
 * one static object that maps each call onto the concrete drawable and text node classes.
 * InstallDrawableActionTargets plugs it into all five slots; RemoveDrawableActionTargets takes it
 * out only of the slots it still occupies. Each method checks the node's class first and, for any
 * other node, does nothing or answers negatively, as the interfaces' defaults do.
 */
#include "logic/DrawableActionTargets.h"

#include "drawables/AnimatedSpriteNode.h"
#include "drawables/DrawableNode.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/ParticleFXNode.h"
#include "drawables/PointsNode.h"
#include "drawables/SpriteNode.h"
#include "drawables/TrailFXNode.h"
#include "gui/GuiSounds.h"
#include "gui/TextNode.h"
#include "logic/ActionTargets.h"
#include "render/RenderObject.h"
#include "scene/WorldServices.h"

#include <algorithm>

namespace
{
// Physics and audio are not implemented by this class; those slots are left to other layers.
class CDrawableActionTargets : public IActionColors,
                               public IActionSprites,
                               public IActionEffects,
                               public IActionText,
                               public IGuiSounds
{
public:
    // --- Text ---
    bool SetText(CNode* node, const std::string& text) override
    {
        CTextNode* label = Cast<CTextNode>(node);
        if (!label)
            return false;
        label->SetText(text);
        return true;
    }

    // The GUI's interface sounds go through the action language's audio seam.
    void PlaySample(const std::string& name) override { ActionAudio().PlaySound(name, -1.0f); }

    // --- Colours ---
    bool IsDrawable(CNode* node) override { return Cast<CDrawableNode>(node) != nullptr; }

    bool GetColor(CNode* node, Color& out) override
    {
        CDrawableNode* drawable = Cast<CDrawableNode>(node);
        if (!drawable)
            return false;
        out = drawable->m_Color;
        return true;
    }

    void SetColor(CNode* node, const Color& color) override
    {
        if (CDrawableNode* drawable = Cast<CDrawableNode>(node))
            drawable->SetColor(color);
    }

    void SetBlendMode(CNode* node, int blendMode) override
    {
        // Only the first render object is changed; a null node or one without render objects is
        // left alone.
        if (!node || node->GetRenderObjects().empty())
            return;
        RenderObject* object = node->GetRenderObjects().front();
        // An unchanged mode returns early, so the render services are told only when the value
        // differs.
        if (object->m_BlendMode == blendMode)
            return;
        object->m_BlendMode = blendMode;
        RenderServices().UpdateRenderObject(object);
    }

    // --- Sprites ---
    bool SetTexture(CNode* node, const std::string& texture) override
    {
        CSpriteNode* sprite = Cast<CSpriteNode>(node);
        if (!sprite)
            return false;
        sprite->SetTexture(texture);
        return true;
    }

    bool IsMotionSprite(CNode* node) override { return Cast<CMotionSpriteNode>(node) != nullptr; }

    // Loops are clamped into the byte the motion sprite takes: -3 becomes 0, endless per the
    // interface, and 300 becomes 255.
    void SetAnimation(CNode* node, const std::string& animation, int loops) override
    {
        if (CMotionSpriteNode* motion = Cast<CMotionSpriteNode>(node))
            motion->SetAnimation(animation, (unsigned char)std::clamp(loops, 0, 255));
    }

    void SetAnimSpeed(CNode* node, float speed) override
    {
        if (CMotionSpriteNode* motion = Cast<CMotionSpriteNode>(node))
            motion->m_AnimSpeed = speed;
    }

    // Motion sprites are tried before animated sprites; a node of neither class reports an empty
    // name.
    std::string GetAnimation(CNode* node) override
    {
        if (CMotionSpriteNode* motion = Cast<CMotionSpriteNode>(node))
            return motion->m_Animation;
        if (CAnimatedSpriteNode* animated = Cast<CAnimatedSpriteNode>(node))
            return animated->m_Animation;
        return std::string();
    }

    bool SetAnimDefinition(CNode* node, const std::string& definition) override
    {
        CAnimatedSpriteNode* animated = Cast<CAnimatedSpriteNode>(node);
        if (!animated)
            return false;
        animated->SetDefinition(definition);
        return true;
    }

    // Both ends must be motion sprites, otherwise the clone keeps its own animation state.
    void CopyAnimationState(CNode* from, CNode* to) override
    {
        CMotionSpriteNode* source = Cast<CMotionSpriteNode>(from);
        CMotionSpriteNode* target = Cast<CMotionSpriteNode>(to);
        if (source && target)
            target->CopyAnimationState(*source);
    }

    // --- Effects ---
    bool IsParticleEffect(CNode* node) override
    {
        // An exact class comparison rather than Cast, so classes derived from the particle node
        // are refused, and the static_cast below depends on it.
        return node && node->GetClass() == CParticleFXNode::GetStaticClass();
    }

    void EmitForTime(CNode* node, float seconds, bool destroyWhenDone) override
    {
        if (IsParticleEffect(node))
            static_cast<CParticleFXNode*>(node)->EmitForTime(seconds, destroyWhenDone);
    }

    bool IsTrail(CNode* node) override { return node && node->GetClass() == CTrailFXNode::GetStaticClass(); }

    void DetachTrail(CNode* node) override
    {
        // Detaching is done with Die: the trail stops laying points and removes itself once the
        // old ones run out.
        if (IsTrail(node))
            static_cast<CTrailFXNode*>(node)->Die();
    }

    bool GetWorldControlPoint(CNode* points, unsigned index, Vector3& out) override
    {
        CPointsNode* path = Cast<CPointsNode>(points);
        // The index is checked against the point count, so an out-of-range request returns false
        // instead of reading past the path.
        if (!path || index >= path->GetNumPoints())
            return false;
        out = path->GetWorldControlPoint(index);
        return true;
    }
};

// One static instance serves every interface, so the pointers handed to the slots stay valid
// without any transfer of ownership.
CDrawableActionTargets s_Targets;
} // namespace

void InstallDrawableActionTargets()
{
    // Each call converts s_Targets to a different base subobject of the multiply inherited class,
    // matching the slot's interface.
    InstallActionColors(&s_Targets);
    InstallActionSprites(&s_Targets);
    InstallActionText(&s_Targets);
    InstallGuiSounds(&s_Targets);
    InstallActionEffects(&s_Targets);
}

void RemoveDrawableActionTargets()
{
    // The comparison uses the same base subobject the slot was given; a slot another layer has
    // since taken over is left untouched.
    if (&ActionColors() == static_cast<IActionColors*>(&s_Targets))
        InstallActionColors(nullptr);
    if (&ActionSprites() == static_cast<IActionSprites*>(&s_Targets))
        InstallActionSprites(nullptr);
    if (&ActionText() == static_cast<IActionText*>(&s_Targets))
        InstallActionText(nullptr);
    if (&GuiSounds() == static_cast<IGuiSounds*>(&s_Targets))
        InstallGuiSounds(nullptr);
    if (&ActionEffects() == static_cast<IActionEffects*>(&s_Targets))
        InstallActionEffects(nullptr);
}
