#pragma once
// Shared by the CSFX_ modifiers of this folder only.
#include "core/math/Math.h"
#include "core/math/Ranges.h"
#include "scene/Game.h"
#include "scene/Node.h"

#include <cmath>

namespace SFX
{
// The modifiers animate only a running game, so an editor or a paused load leaves authored values alone.
inline bool IsGamePlaying()
{
    return GGame && GGame->m_Playing;
}

// A finite, non-negative frame time (a broken clock must not poison the phase).
inline float SafeStep(float dt)
{
    return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

// The parent's own transform, made when it has none: a modifier moves its parent, never an ancestor
// the parent merely inherits from.
inline CTransform* ParentTransform(const CNode* node)
{
    CNode* parent = node->GetParent();
    if (!parent)
        return nullptr;
    return parent->GetTransform() ? parent->GetTransform() : parent->CreateTransform();
}

// Min + (sin(phase) + 1) / 2 x (max - min): a sine swept over a range.
inline float SineBetween(const FloatRange& range, float phase)
{
    return range.Min + (std::sin(phase) + 1.0f) * 0.5f * (range.Max - range.Min);
}
}
