// Actions that animate one node: transparency, colour, position, rotation and scale.
#include "core/math/MathUtils.h"
#include "logic/ActionManager.h"
#include "logic/ActionTargets.h"
#include "logic/Actions_internal.h"
#include "logic/ArgsParser.h"
#include "logic/LogicAction.h"
#include "scene/Node.h"

#include <cmath>

using LogicInternal::CheckArgs;
using LogicInternal::LogAction;

namespace
{
// Converts 0 to 255 channel values to fractions: (255, 128, 0, 255) becomes about (1, 0.502, 0,
// 1).
Color ByteColor(float r, float g, float b, float a)
{
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

// The node's own transform; the move and rotate actions need one (a logged refusal otherwise).
CTransform* OwnTransform(CNode* node, const char* action)
{
    CTransform* transform = node->GetTransform();
    if (!transform)
        LogAction(action, "node '%s' has no transform of its own", node->m_Name.c_str());
    return transform;
}

// ---------------------------------------------------------------------------------------------------
// Fade

class CFadeAction : public LogicAction
{
public:
    // Transparency goes linearly from m_From to m_To; going from 1 to 0 over 2 seconds, it is 0.75
    // after 0.5 seconds.
    CFadeAction(CNode* node, float from, float to, float time) : LogicAction(node), m_From(from), m_To(to), m_Time(time) {}

    void Update(float dt) override
    {
        m_Elapsed += dt;
        if (m_Elapsed >= m_Time)
        {
            // The end value is set exactly, however far the last step overshoots, and a fade to 0
            // also hides the node.
            m_Node->SetTransparency(m_To);
            if (m_To == 0.0f)
                m_Node->Show(false);
            m_Running = false;
            return;
        }
        m_Node->SetTransparency(m_From + (m_To - m_From) * m_Elapsed / m_Time);
    }

private:
    float m_From, m_To, m_Time;
    float m_Elapsed = 0.0f;
};

LogicAction* CreateFade(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    float from = args.GetFloat(1);
    const float to = args.GetFloat(2);
    const float time = args.GetFloat(3);
    if (!CheckArgs(args, 4, "Fade", "node, from, to, time") || !node)
        return nullptr;
    // A negative from, such as FX_WaitFadeAndDie's -1, starts at the node's current transparency.
    if (from < 0.0f)
        from = node->m_Transparency;
    node->SetTransparency(from);
    // No time: the first value is the result (from 1 to 0 in no time stays opaque).
    if (time <= 0.0f)
    {
        node->Show(from > 0.0f);
        return nullptr;
    }
    // The node is shown before fading, so a fade in from 0 on a hidden node becomes visible.
    node->Show(true);
    return new CFadeAction(node, from, to, time);
}

// ---------------------------------------------------------------------------------------------------
// Tint and Color (drawables)

class CTintAction : public LogicAction
{
public:
    // The colour's alpha is kept as the peak. Alpha rises and falls along half a sine over the
    // time, then the colour goes back to white and the blend mode back to plain alpha.
    CTintAction(CNode* node, const Color& color, float time) : LogicAction(node), m_Color(color), m_Alpha(color.a), m_Time(time) {}

    void Update(float dt) override
    {
        m_Elapsed += dt;
        if (m_Elapsed >= m_Time)
        {
            ActionColors().SetColor(m_Node, Color(1.0f, 1.0f, 1.0f, 1.0f));
            ActionColors().SetBlendMode(m_Node, ActionBlend::Alpha);
            m_Running = false;
            return;
        }
        // For time 1 and alpha 1, an elapsed time of 0.25 gives about 0.707, 0.5 gives 1, and 0.75
        // gives 0.707 again.
        m_Color.a = std::sin(MathUtils::Pi * m_Elapsed / m_Time) * m_Alpha;
        ActionColors().SetColor(m_Node, m_Color);
    }

private:
    Color m_Color;
    float m_Alpha, m_Time;
    float m_Elapsed = 0.0f;
};

bool IsDrawable(CNode* node, const char* action)
{
    if (ActionColors().IsDrawable(node))
        return true;
    LogAction(action, "node '%s' is no drawable", node->m_Name.c_str());
    return false;
}

LogicAction* CreateTint(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    const Color color = ByteColor(args.GetFloat(1), args.GetFloat(2), args.GetFloat(3), args.GetFloat(4));
    const float time = args.GetFloat(5);
    if (!CheckArgs(args, 6, "Tint", "node, r, g, b, a, time") || !node || !IsDrawable(node, "Tint"))
        return nullptr;
    // Before the first tick, the node is shown and set to the tint blend mode with the full
    // colour.
    node->Show(true);
    ActionColors().SetColor(node, color);
    ActionColors().SetBlendMode(node, ActionBlend::Tint);
    return new CTintAction(node, color, time);
}

class CColorAction : public LogicAction
{
public:
    // Each channel, alpha included, goes linearly from m_From to m_To; the exact end colour is set
    // once the time runs out.
    CColorAction(CNode* node, const Color& from, const Color& to, float time) : LogicAction(node), m_From(from), m_To(to), m_Time(time) {}

    void Update(float dt) override
    {
        m_Elapsed += dt;
        if (m_Elapsed >= m_Time)
        {
            ActionColors().SetColor(m_Node, m_To);
            m_Running = false;
            return;
        }
        const float t = m_Elapsed / m_Time;
        ActionColors().SetColor(m_Node, Color(m_From.r + (m_To.r - m_From.r) * t, m_From.g + (m_To.g - m_From.g) * t,
                                              m_From.b + (m_To.b - m_From.b) * t, m_From.a + (m_To.a - m_From.a) * t));
    }

private:
    Color m_From, m_To;
    float m_Time;
    float m_Elapsed = 0.0f;
};

LogicAction* CreateColor(const char* text)
{
    ArgsParser args(text);
    const unsigned count = args.GetNumArgs();
    // Exactly 5 values set a colour at once, and exactly 10 blend between two colours. Any other
    // count is refused, with the line in the log.
    if (count != 5 && count != 10)
    {
        LogAction("Color", "expects node, r, g, b, a [, r2, g2, b2, a2, time], got \"%s\"", args.GetText().c_str());
        return nullptr;
    }
    CNode* node = args.GetNode(0);
    const float r = args.GetFloat(1);
    Color from = ByteColor(r, args.GetFloat(2), args.GetFloat(3), args.GetFloat(4));
    const Color to = count == 10 ? ByteColor(args.GetFloat(5), args.GetFloat(6), args.GetFloat(7), args.GetFloat(8)) : from;
    const float time = count == 10 ? args.GetFloat(9) : 0.0f;
    if (!CheckArgs(args, 5, "Color", "node, r, g, b, a [, r2, g2, b2, a2, time]") || !node || !IsDrawable(node, "Color"))
        return nullptr;
    // A negative red takes the start colour from the node's current colour, so
    // "Color:n,-1,0,0,0,255,0,0,255,1" blends from whatever the node shows to red over 1.
    if (r < 0.0f)
        ActionColors().GetColor(node, from);
    if (count == 5)
    {
        ActionColors().SetColor(node, from);
        return nullptr;
    }
    node->Show(true);
    // A time of 0 or less sets the second colour at once.
    if (time <= 0.0f)
    {
        ActionColors().SetColor(node, to);
        return nullptr;
    }
    ActionColors().SetColor(node, from);
    return new CColorAction(node, from, to, time);
}

// ---------------------------------------------------------------------------------------------------
// Moves

// Linear over time, approaching by a rate, or (for a physics body) a kinematic body given a velocity.
class CMoveAction : public LogicAction
{
public:
    // Linear runs from start to target over m_Time. Approach closes a share of the remaining gap
    // each tick. Body lets physics move a kinematic body and only stops it and places it at the
    // end.
    enum EMode
    {
        MM_Linear,
        MM_Approach,
        MM_Body,
    };

    CMoveAction(CNode* node, EMode mode, const Vector3& start, const Vector3& target, float time, float tolerance)
        : LogicAction(node), m_Mode(mode), m_Start(start), m_Target(target), m_Time(time), m_Tolerance(tolerance)
    {
    }

    void Update(float dt) override
    {
        if (m_Mode == MM_Body)
        {
            m_Elapsed += dt;
            if (m_Elapsed >= m_Time)
            {
                // A kinematic body keeps its velocity: it would sail on past the target.
                ActionPhysics().SetLinearVelocity(m_Node, Vector2(0.0f, 0.0f));
                ActionPhysics().SetBodyPosition(m_Node, m_Target);
                m_Running = false;
            }
            return;
        }
        // A node that has lost its own transform ends the move.
        CTransform* transform = m_Node->GetTransform();
        if (!transform)
        {
            m_Running = false;
            return;
        }
        if (m_Mode == MM_Approach)
        {
            Vector3 position = transform->GetPosition();
            // The share is rate times tick length: a rate of 5 at 0.02 seconds a tick closes 10
            // percent of the remaining gap.
            position += (m_Target - position) * (m_Time * dt);
            // Approach does not land on the target by itself, so within the tolerance it snaps
            // there and stops.
            if (position.Distance(m_Target) <= m_Tolerance)
            {
                position = m_Target;
                m_Running = false;
            }
            transform->SetPosition(position);
            return;
        }
        m_Elapsed += dt;
        if (m_Elapsed >= m_Time)
        {
            transform->SetPosition(m_Target);
            m_Running = false;
            return;
        }
        // Halfway through the time, the node sits halfway between start and target.
        transform->SetPosition(m_Start + (m_Target - m_Start) * (m_Elapsed / m_Time));
    }

private:
    EMode m_Mode;
    Vector3 m_Start, m_Target;
    float m_Time; // the rate in approach mode
    float m_Tolerance;
    float m_Elapsed = 0.0f;
};

LogicAction* StartBodyMove(CNode* node, const Vector3& start, const Vector3& target, float time)
{
    // Velocity is distance over time: from (0, 0, 0) to (100, 50, 0) over 2 seconds gives (50,
    // 25), and z is dropped. Type 2 is kinematic, as in SetBodyType.
    const Vector3 velocity = (target - start) / time;
    ActionPhysics().SetBodyType(node, 2);
    ActionPhysics().SetLinearVelocity(node, Vector2(velocity.x, velocity.y));
    return new CMoveAction(node, CMoveAction::MM_Body, start, target, time, 0.0f);
}

// "MoveTo" and "MoveByOffset": the same line shape, a target or an offset.
LogicAction* CreateMove(const char* text, const char* action, bool offset)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    const Vector3 value(args.GetFloat(1), args.GetFloat(2), args.GetFloat(3));
    const float time = args.GetFloat(4);
    const bool approach = args.GetOptionalBool(5, false);
    if (!CheckArgs(args, 5, action, "node, x, y, z, time [, approach]") || !node)
        return nullptr;
    CTransform* transform = OwnTransform(node, action);
    if (!transform)
        return nullptr;
    const Vector3 start = transform->GetPosition();
    // MoveByOffset adds the values to the current local position; MoveTo uses them as the
    // position.
    const Vector3 target = offset ? start + value : value;
    if (time <= 0.0f)
    {
        // With no time, the node and any physics body are placed at once.
        transform->SetPosition(target);
        if (ActionPhysics().HasBody(node))
            ActionPhysics().SetBodyPosition(node, target);
        return nullptr;
    }
    if (approach)
    {
        // Approach tolerance is 1 unit for ortho nodes; otherwise it is 0.005 for offsets and 0.01
        // for targets.
        const float tolerance = node->IsOrtho() ? 1.0f : (offset ? 0.005f : 0.01f);
        return new CMoveAction(node, CMoveAction::MM_Approach, start, target, time, tolerance);
    }
    // For offsets any node HasBody accepts moves as a body; for targets only one IsBody accepts.
    const bool body = offset ? ActionPhysics().HasBody(node) : ActionPhysics().IsBody(node);
    if (body)
        return StartBodyMove(node, start, target, time);
    return new CMoveAction(node, CMoveAction::MM_Linear, start, target, time, 0.0f);
}

LogicAction* CreateMoveTo(const char* text)
{
    return CreateMove(text, "MoveTo", false);
}

LogicAction* CreateMoveByOffset(const char* text)
{
    return CreateMove(text, "MoveByOffset", true);
}

LogicAction* CreateMoveToPoint(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    CNode* points = args.GetNode(1);
    const unsigned index = args.GetUInt(2);
    const float time = args.GetFloat(3);
    if (!CheckArgs(args, 4, "MoveToPoint", "node, points node, index, time") || !node || !points)
        return nullptr;
    CTransform* transform = OwnTransform(node, "MoveToPoint");
    if (!transform)
        return nullptr;
    Vector3 target;
    // The target is the world position of control point index on the points node; a missing point
    // is logged and nothing moves.
    if (!ActionEffects().GetWorldControlPoint(points, index, target))
    {
        LogAction("MoveToPoint", "node '%s' has no control point %u", points->m_Name.c_str(), index);
        return nullptr;
    }
    const Vector3 start = transform->GetPosition();
    if (time <= 0.0f)
    {
        transform->SetPosition(target);
        if (ActionPhysics().HasBody(node))
            ActionPhysics().SetBodyPosition(node, target);
        return nullptr;
    }
    if (ActionPhysics().IsBody(node))
        return start == target ? nullptr : StartBodyMove(node, start, target, time);
    return new CMoveAction(node, CMoveAction::MM_Linear, start, target, time, 0.0f);
}

class CMoveBySinAction : public LogicAction
{
public:
    CMoveBySinAction(CNode* node, const Vector3& base, const Vector3& amplitude, float frequency, float time)
        : LogicAction(node), m_Base(base), m_Amplitude(amplitude), m_Frequency(frequency), m_Time(time)
    {
    }

    void Update(float dt) override
    {
        CTransform* transform = m_Node->GetTransform();
        if (!transform)
        {
            m_Running = false;
            return;
        }
        m_Elapsed += dt;
        if (m_Elapsed >= m_Time)
        {
            // Clamping elapsed makes the last position exactly base plus amplitude times
            // sin(frequency).
            m_Elapsed = m_Time;
            m_Running = false;
        }
        // With frequency pi, the node reaches the full amplitude halfway through and returns to
        // about its base at the end, which is how FX_Jump uses it.
        transform->SetPosition(m_Base + m_Amplitude * std::sin(m_Elapsed / m_Time * m_Frequency));
    }

private:
    Vector3 m_Base, m_Amplitude;
    float m_Frequency, m_Time;
    float m_Elapsed = 0.0f;
};

LogicAction* CreateMoveBySin(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    const Vector3 amplitude(args.GetFloat(1), args.GetFloat(2), args.GetFloat(3));
    const float frequency = args.GetFloat(4);
    const float time = args.GetFloat(5);
    if (!CheckArgs(args, 6, "MoveBySin", "node, ax, ay, az, frequency, time") || !node)
        return nullptr;
    CTransform* transform = OwnTransform(node, "MoveBySin");
    if (!transform)
        return nullptr;
    if (time <= 0.0f)
    {
        // With no time, the node is moved by the amplitude once instead of oscillating.
        transform->Move(amplitude);
        return nullptr;
    }
    return new CMoveBySinAction(node, transform->GetPosition(), amplitude, frequency, time);
}

// ---------------------------------------------------------------------------------------------------
// Rotate

class CRotateAction : public LogicAction
{
public:
    // The same three modes as CMoveAction, applied to rotation; the body mode turns only about z.
    enum EMode
    {
        RM_Linear,
        RM_Approach,
        RM_Body,
    };

    CRotateAction(CNode* node, EMode mode, const Vector3& start, const Vector3& target, float time)
        : LogicAction(node), m_Mode(mode), m_Start(start), m_Target(target), m_Time(time)
    {
    }

    void Update(float dt) override
    {
        if (m_Mode == RM_Body)
        {
            m_Elapsed += dt;
            if (m_Elapsed >= m_Time)
            {
                // The body stops turning and is set to the target z angle.
                ActionPhysics().SetAngularVelocity(m_Node, 0.0f);
                ActionPhysics().SetBodyRotation(m_Node, m_Target.z);
                m_Running = false;
            }
            return;
        }
        CTransform* transform = m_Node->GetTransform();
        if (!transform)
        {
            m_Running = false;
            return;
        }
        if (m_Mode == RM_Approach)
        {
            Vector3 rotation = transform->GetRotation();
            // The same share per tick as the approach move; it is done once every axis is within 1
            // of the target.
            rotation += (m_Target - rotation) * (m_Time * dt);
            const Vector3 left = m_Target - rotation;
            if (std::fabs(left.x) <= 1.0f && std::fabs(left.y) <= 1.0f && std::fabs(left.z) <= 1.0f)
            {
                rotation = m_Target;
                m_Running = false;
            }
            transform->SetRotation(rotation);
            return;
        }
        m_Elapsed += dt;
        if (m_Elapsed >= m_Time)
        {
            transform->SetRotation(m_Target);
            m_Running = false;
            return;
        }
        transform->SetRotation(m_Start + (m_Target - m_Start) * (m_Elapsed / m_Time));
    }

private:
    EMode m_Mode;
    Vector3 m_Start, m_Target;
    float m_Time;
    float m_Elapsed = 0.0f;
};

LogicAction* CreateRotate(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    const Vector3 target(args.GetFloat(1), args.GetFloat(2), args.GetFloat(3));
    const float time = args.GetFloat(4);
    const bool approach = args.GetOptionalBool(5, false);
    if (!CheckArgs(args, 5, "Rotate", "node, rx, ry, rz, time [, approach]") || !node)
        return nullptr;
    CTransform* transform = OwnTransform(node, "Rotate");
    if (!transform)
        return nullptr;
    const Vector3 start = transform->GetRotation();
    if (time <= 0.0f)
    {
        transform->SetRotation(target);
        if (ActionPhysics().HasBody(node))
            ActionPhysics().SetBodyRotation(node, target.z);
        return nullptr;
    }
    if (approach)
        return new CRotateAction(node, CRotateAction::RM_Approach, start, target, time);
    if (ActionPhysics().IsBody(node))
    {
        // DistanceBetweenAngles of the two z angles is taken in degrees and turned into radians,
        // so a 90 degree turn over 2 seconds gives about 0.785 radians a second.
        const float turn = MathUtils::DegToRad(MathUtils::DistanceBetweenAngles(start.z, target.z));
        ActionPhysics().SetBodyType(node, 2);
        ActionPhysics().SetAngularVelocity(node, turn / time);
        return new CRotateAction(node, CRotateAction::RM_Body, start, target, time);
    }
    return new CRotateAction(node, CRotateAction::RM_Linear, start, target, time);
}

// ---------------------------------------------------------------------------------------------------
// Scale

class CScaleAction : public LogicAction
{
public:
    CScaleAction(CNode* node, float from, float to, float time, bool extra)
        : LogicAction(node), m_From(from), m_To(to), m_Time(time), m_Extra(extra)
    {
    }

    // With extra, the scale goes to the transform's extra part, created when missing, and an
    // update is requested; otherwise the main scale is set.
    static void Apply(CTransform* transform, float scale, bool extra)
    {
        if (extra)
        {
            transform->CreateExtra()->m_Scale = scale;
            transform->RequestUpdate();
        }
        else
            transform->SetScale(scale);
    }

    void Update(float dt) override
    {
        CTransform* transform = m_Node->GetTransform();
        if (!transform)
        {
            m_Running = false;
            return;
        }
        m_Elapsed += dt;
        if (m_Elapsed >= m_Time)
        {
            Apply(transform, m_To, m_Extra);
            m_Running = false;
            return;
        }
        Apply(transform, m_From + (m_To - m_From) * m_Elapsed / m_Time, m_Extra);
    }

private:
    float m_From, m_To, m_Time;
    bool m_Extra;
    float m_Elapsed = 0.0f;
};

LogicAction* CreateScale(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    const float from = args.GetFloat(1);
    const float to = args.GetFloat(2);
    const float time = args.GetFloat(3);
    const bool extra = args.GetOptionalBool(4, false);
    if (!CheckArgs(args, 4, "Scale", "node, from, to, time [, extra]") || !node)
        return nullptr;
    CTransform* transform = OwnTransform(node, "Scale");
    if (!transform)
        return nullptr;
    // The start scale is applied at once. A time of 0 or less still makes an action, which sets
    // the end scale on its first tick.
    CScaleAction::Apply(transform, from, extra);
    return new CScaleAction(node, from, to, time, extra);
}
} // namespace

void RegisterNodeActions()
{
    CppActionManager::RegisterAction("Fade", &CreateFade);
    CppActionManager::RegisterAction("Tint", &CreateTint);
    CppActionManager::RegisterAction("Color", &CreateColor);
    CppActionManager::RegisterAction("MoveTo", &CreateMoveTo);
    CppActionManager::RegisterAction("MoveByOffset", &CreateMoveByOffset);
    CppActionManager::RegisterAction("MoveToPoint", &CreateMoveToPoint);
    CppActionManager::RegisterAction("MoveBySin", &CreateMoveBySin);
    CppActionManager::RegisterAction("Rotate", &CreateRotate);
    CppActionManager::RegisterAction("Scale", &CreateScale);
}
