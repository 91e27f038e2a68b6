/*
 * Flies an instance of a dust template along a weaving Catmull-Rom curve and hands it off at the
 * end. Spawn creates the node, and Setup checks and stores the ends, point count and duration.
 * Start builds the curve and attaches the dust; it runs once, from OnPlay or from the first
 * playing tick. OnTick advances the time and moves the dust along the curve. Finish makes every
 * particle and trail effect in the dust die, moves the dust under the content parent at the
 * curve's end and destroys this node.
 */
#include "game/effects/MagicDust.h"

#include "core/Check.h"
#include "core/RandomGenerator.h"
#include "drawables/ParticleFXNode.h"
#include "drawables/TrailFXNode.h"
#include "logic/ActionManager.h"
#include "logic/ArgsParser.h"
#include "scene/Game.h"
#include "scene/World.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CGOMagicDust, 0)

namespace
{
// Fewer points than the two ends make no curve; more than this would only wobble in place.
constexpr unsigned MaxPoints = 64;

LogicAction* CreateMagicDust(const char* text)
{
    // The arguments are read by position: x0, y0, x1, y1, the point count and the duration.
    ArgsParser args(text);
    const Vector2 from(args.GetFloat(0), args.GetFloat(1));
    const Vector2 to(args.GetFloat(2), args.GetFloat(3));
    const unsigned points = args.GetUInt(4);
    const float duration = args.GetFloat(5);
    if (args.Failed() || args.GetNumArgs() < 6)
    {
        VeskLog(LOG_General, "Action MagicDust: needs x0, y0, x1, y1, points, duration (got \"%s\")",
                args.GetText().c_str());
        return nullptr;
    }
    CGOMagicDust::Spawn(from, to, points, duration);
    // It returns null in both cases. The flight lives in the spawned node, not in an action
    // object.
    return nullptr;
}

float Random01()
{
    // Without a generator this gives 0.5, so every push is 0.75 and the first side is always
    // negative.
    return GRand ? GRand->RandomFloat() : 0.5f;
}
}

CGOMagicDust::CGOMagicDust()
{
    // Not saveable: a flight is transient and is not written out with the scene.
    SetFlag(NF_Tickable | NF_NotSaveable);
}

void CGOMagicDust::InitClass(CPropertyBuilder&)
{
    CppActionManager::RegisterAction("MagicDust", &CreateMagicDust);
}

CGOMagicDust* CGOMagicDust::Spawn(Vector2 from, Vector2 to, unsigned points, float duration)
{
    if (!GWorld)
        return nullptr;
    auto* dust = CObject::CreateObject<CGOMagicDust>();
    dust->m_Name = CName("MagicDust");
    // Setup runs before AddChild, so the node's values are complete when it joins the tree.
    dust->Setup(from, to, points, duration);
    GWorld->GetContentParentOrRoot()->AddChild(dust);
    return dust;
}

void CGOMagicDust::Setup(Vector2 from, Vector2 to, unsigned points, float duration)
{
    const bool finite = std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) && std::isfinite(to.y);
    if (!finite)
    {
        VeskLog(LOG_General, "MagicDust: end points are not finite; the dust stays at the origin");
        from = to = Vector2();
    }
    // The condition is written as !(duration > 0) so that NaN is also rejected. A zero duration
    // makes the first playing tick call Finish.
    if (!(duration > 0.0f) || !std::isfinite(duration))
    {
        VeskLog(LOG_General, "MagicDust: duration %g is not usable; the dust ends at once", double(duration));
        duration = 0.0f;
    }
    m_From = from;
    m_To = to;
    // Example: 0 points become 2, which gives a straight line, and 100 points become 64.
    m_Points = std::clamp(points, 2u, MaxPoints);
    m_Duration = duration;
}

void CGOMagicDust::OnPlay()
{
    CNode::OnPlay();
    if (!m_Started)
        Start();
}

void CGOMagicDust::Start()
{
    m_Started = true;
    m_Time = 0.0f;
    m_Curve.Clear();
    const Vector3 start(m_From.x, m_From.y, 0.0f);
    const Vector3 end(m_To.x, m_To.y, 0.0f);
    Vector2 d = m_To - m_From;
    // When the ends coincide the direction falls back to +x, so side is (0, 1) and the points
    // still spread.
    if (d.Normalize() == 0.0f)
        d = Vector2(1.0f, 0.0f);
    const Vector3 side(-d.y, d.x, 0.0f);
    // lround(10 x r) ranges over 0 to 10, and values 0 to 5 give the first push towards -side.
    float sign = std::lround(10.0f * Random01()) < 6 ? -1.0f : 1.0f;
    m_Curve.AddPoint(start);
    for (unsigned i = 1; i + 1 < m_Points; ++i)
    {
        const float push = 0.5f + 0.5f * Random01();
        // Example with 4 points: the middle points sit at 1/3 and 2/3 of the line, pushed by 0.5
        // to 1 units to opposite sides.
        m_Curve.AddPoint(start + (end - start) * (float(i) / float(m_Points - 1)) + side * (push * sign));
        sign = -sign;
    }
    m_Curve.AddPoint(end);

    // Our own transform ignores the parent's, so the curve is in world units wherever we hang.
    CTransform* own = GetTransform() ? GetTransform() : CreateTransform();
    own->SetFlags(TF_IgnoreParentTranslation | TF_IgnoreParentRotation | TF_IgnoreParentScale);
    own->SetPosition(Vector3());
    m_Dust = GWorld ? GWorld->CreateTemplateInstance(TemplateName, false) : nullptr;
    // Without the template the timer still runs and Finish still destroys the node.
    if (!m_Dust)
        VeskLog(LOG_General, "MagicDust: no template \"%s\"; the flight is invisible", TemplateName);
    else
    {
        (m_Dust->GetTransform() ? m_Dust->GetTransform() : m_Dust->CreateTransform())->SetPosition(start);
        AddChild(m_Dust);
    }
}

void CGOMagicDust::OnTick(float dt)
{
    if (IsMarkedToDestroy() || !GGame || !GGame->m_Playing)
        return;
    if (!m_Started)
        Start();
    if (std::isfinite(dt) && dt > 0.0f)
        m_Time += dt;
    // This check comes before the division below, so m_Duration is always positive when it is
    // divided by.
    if (m_Time >= m_Duration)
    {
        Finish();
        return;
    }
    if (m_Dust && m_Dust->GetTransform())
        m_Dust->GetTransform()->SetPosition(m_Curve.Interpolate(m_Time / m_Duration));
}

void CGOMagicDust::Finish()
{
    if (m_Dust && !m_Dust->IsMarkedToDestroy())
    {
        const Vector3 at = m_Curve.GetNumPoints() ? m_Curve.Interpolate(1.0f) : Vector3();
        std::vector<CNode*> effects;
        // The dust node itself counts if it is an effect, and the recursive searches add its
        // descendants.
        if (Cast<CParticleFXNode>(m_Dust) || Cast<CTrailFXNode>(m_Dust))
            effects.push_back(m_Dust);
        m_Dust->GetChildrenByClass(CParticleFXNode::GetStaticClass(), effects, true);
        m_Dust->GetChildrenByClass(CTrailFXNode::GetStaticClass(), effects, true);
        for (CNode* effect : effects)
        {
            if (auto* particles = Cast<CParticleFXNode>(effect))
                particles->Die();
            else if (auto* trail = Cast<CTrailFXNode>(effect))
                trail->Die();
        }
        CNode* parent = GWorld ? GWorld->GetContentParentOrRoot() : nullptr;
        // The dust is moved only when the content parent exists and is not this node.
        if (parent && parent != this)
        {
            // A moved node follows only its new parent's own transform.
            const CTransform* above = parent->GetTransform();
            const Vector3 local = above ? at - above->GetWorldPosition() : at;
            m_Dust->ChangeParent(parent);
            m_Dust->GetTransform()->SetPosition(local);
            m_Dust->RequestUpdateTransform();
        }
    }
    m_Dust = nullptr;
    // m_Dust is cleared first, so this node no longer refers to the instance it handed off.
    Destroy();
}
