/*
 * Drives one reflected value of a target node from a list of key values. OnPlay resolves the
 * dotted property path to a raw pointer and a value kind and primes the timer and key for the
 * chosen function. OnTick then runs each frame while the game plays and calls one step function,
 * which reads the value through Current and writes it through Apply. Both pack every kind into a
 * Vector3. m_Timer and m_Key carry each function's progress from one tick to the next.
 */
#include "scene/PropertyModifierNode.h"

#include "core/Log.h"
#include "core/RandomGenerator.h"
#include "core/STLString.h"
#include "core/math/Color.h"
#include "reflection/ObjectReference.h"
#include "reflection/StructProperty.h"
#include "scene/Game.h"

#include <cmath>

VESK_IMPLEMENT_ENUM(EModifierFunc)
{
    builder.Add("MM_Const", MM_Const)
        .Add("MM_Random", MM_Random)
        .Add("MM_Linear", MM_Linear)
        .Add("MM_Sinus", MM_Sinus)
        .Add("MM_Curve", MM_Curve);
}

VESK_IMPLEMENT_CLASS(CPropertyModifierNode, CClass::CF_Placeable)

namespace
{
// Uses the global generator when GRand is set, else a local generator with a fixed seed.
float RandomUnit()
{
    static RandomGenerator s_Fallback(4711);
    return GRand ? GRand->RandomFloat() : s_Fallback.RandomFloat();
}

// The distance at or below which a linear goal counts as reached.
constexpr float kReachedEpsilon = 1e-6f;
} // namespace

CPropertyModifierNode::CPropertyModifierNode()
{
    // Tickable so the world calls OnTick; state 1 because OnTick does nothing in state 0.
    SetFlag(NF_Tickable);
    OnChangeState(1);
}

void CPropertyModifierNode::InitClass(CPropertyBuilder& builder)
{
    using P = IProperty;
    VESK_PROPERTY(builder, TargetNode, P::PF_Editable);
    VESK_PROPERTY(builder, PropertyName, P::PF_Editable);
    VESK_PROPERTY(builder, Function, P::PF_Editable);
    VESK_PROPERTY(builder, Values, P::PF_Editable | P::PF_Inlined);
    // Speed means seconds per key for MM_Const, changes per second for MM_Random, units per second
    // for MM_Linear and a phase rate for MM_Sinus.
    VESK_PROPERTY(builder, Speed, P::PF_Editable);
    // The value -1 makes MM_Sinus start at a random phase.
    VESK_PROPERTY(builder, StartTime, P::PF_Editable);
    VESK_PROPERTY(builder, ResetOnLoop, P::PF_Editable);
}

// Walks the path piece by piece, starting at the target's class and the target's own memory. Each
// piece before the last must lead into a struct instance or an object, which becomes the next
// scope. It fails on any missing piece, any null instance or object, or any other type.
bool CPropertyModifierNode::Resolve()
{
    m_Value = nullptr;
    m_Target = m_TargetNode ? m_TargetNode : GetParent();
    if (!m_Target)
        return false;
    const std::vector<std::string> pieces = STLString::split(m_PropertyName, ".");
    if (pieces.empty())
        return false;
    CStruct* current = m_Target->GetClass();
    void* data = m_Target;
    IProperty* property = nullptr;
    void* member = nullptr;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        property = current ? current->FindProperty(CName::Find(pieces[i])) : nullptr;
        if (!property)
            return false;
        member = property->GetMember(data);
        // The last piece's member is the value itself, so the walk stops before descending.
        if (i + 1 == pieces.size())
            break;
        if (property->GetType() == FT_StructProperty)
        {
            auto* structure = static_cast<CStructProperty*>(property);
            void* instance = structure->GetInstance(member);
            // An effect offset the node does not have yet is made for the modifier.
            if (!instance && structure->IsByPointer() && pieces[i] == "Extra" &&
                structure->GetStructure() == ExtraTrans::GetStaticStruct())
            {
                instance = new ExtraTrans();
                *static_cast<void**>(member) = instance;
            }
            if (!instance)
                return false;
            current = structure->GetStructure();
            data = instance;
        }
        else if (property->GetType() == FT_Object || property->GetType() == FT_SmartPtr)
        {
            // A plain object pointer is read directly, a smart reference through its reference.
            CObject* object = property->GetType() == FT_Object
                                  ? *static_cast<CObject**>(member)
                                  : static_cast<CObjectReferenceBase*>(member)->GetReference().Get();
            if (!object)
                return false;
            current = object->GetClass();
            data = object;
        }
        else
            return false;
    }

    // Only a float or a by-value Vector2, Vector3 or Color is accepted. For "Transparency" the
    // loop stops at the first piece, so the kind is Float.
    if (property->GetType() == FT_Float)
        m_Kind = VK_Float;
    else if (property->GetType() == FT_StructProperty && !static_cast<CStructProperty*>(property)->IsByPointer())
    {
        const CName& type = static_cast<CStructProperty*>(property)->GetStructure()->GetName();
        if (type == "Vector2")
            m_Kind = VK_Vector2;
        else if (type == "Vector3")
            m_Kind = VK_Vector3;
        else if (type == "Color")
            m_Kind = VK_Color;
        else
            return false;
    }
    else
        return false;
    // Substring tests: any path that contains the word sets the flag, whatever its position.
    m_TouchesTransparency = m_PropertyName.find("Transparency") != std::string::npos;
    m_TouchesTransform = m_PropertyName.find("Transform") != std::string::npos;
    m_Value = member;
    m_StartValue = Current();
    return true;
}

// Floats sit in x, Vector2 in x and y, and colours put red, green and blue in x, y and z. Alpha is
// left out.
Vector3 CPropertyModifierNode::Current() const
{
    switch (m_Kind)
    {
    case VK_Float:
        return Vector3(*static_cast<const float*>(m_Value), 0.0f, 0.0f);
    case VK_Vector2:
        return Vector3(*static_cast<const Vector2*>(m_Value), 0.0f);
    case VK_Vector3:
        return *static_cast<const Vector3*>(m_Value);
    case VK_Color:
    {
        const Color& c = *static_cast<const Color*>(m_Value);
        return Vector3(c.r, c.g, c.b);
    }
    }
    return Vector3();
}

// Writes back only the components Current packed, so a colour keeps its alpha.
void CPropertyModifierNode::Apply(const Vector3& value)
{
    switch (m_Kind)
    {
    case VK_Float:
        *static_cast<float*>(m_Value) = value.x;
        break;
    case VK_Vector2:
        *static_cast<Vector2*>(m_Value) = value.XY();
        break;
    case VK_Vector3:
        *static_cast<Vector3*>(m_Value) = value;
        break;
    case VK_Color:
    {
        Color& c = *static_cast<Color*>(m_Value);
        c.r = value.x;
        c.g = value.y;
        c.b = value.z;
        break;
    }
    }
}

void CPropertyModifierNode::OnPlay()
{
    CNode::OnPlay();
    // Clearing both pointers makes OnTick return at once for a path that does not resolve.
    if (!Resolve())
    {
        m_Value = nullptr;
        m_Target = nullptr;
        return;
    }
    switch (m_Function)
    {
    case MM_Const:
        m_Timer = 0.0f;
        m_Key = 0;
        break;
    case MM_Sinus:
        // Without a start time the phase is random in [0, 6.28).
        m_Timer = m_StartTime == -1.0f ? RandomUnit() * 6.28f : m_StartTime;
        break;
    case MM_Random:
        // With speed 2 the period is 0.5, so the first change comes at a random moment within 0.5
        // seconds.
        if (m_Speed < 0.0f)
            m_Speed = 0.1f;
        m_Timer = RandomUnit() * (1.0f / m_Speed);
        break;
    case MM_Linear:
        // Key 1 is the first goal; with a single key that is key 0 again.
        if (!m_Values.empty())
            m_Key = (unsigned short)(1 % m_Values.size());
        break;
    default:
        break;
    }
}

void CPropertyModifierNode::OnTick(float dt)
{
    // A paused node (state 0), a hidden node or an unresolved path leaves the value untouched.
    if (!GGame || !GGame->m_Playing || !IsVisible() || !m_Value || !m_Target || GetState() == 0)
        return;
    if (m_Target->IsMarkedToDestroy())
    {
        // The target goes at the end of the frame; nothing may touch it afterwards.
        m_Value = nullptr;
        m_Target = nullptr;
        return;
    }
    // A key left past the end of a shortened list restarts at 0.
    if (!m_Values.empty() && m_Key >= m_Values.size())
        m_Key = 0;
    switch (m_Function)
    {
    case MM_Const:
        StepConst(dt);
        break;
    case MM_Random:
        StepRandom(dt);
        break;
    case MM_Linear:
        StepLinear(dt);
        break;
    case MM_Sinus:
        StepSinus(dt);
        break;
    default:
        break;
    }
    // The value was written straight into memory, so the target's own update paths are triggered
    // here.
    if (m_TouchesTransform)
        m_Target->RequestUpdateTransform();
    if (m_TouchesTransparency)
        m_Target->SetTransparency(m_Target->GetTransparency());
}

void CPropertyModifierNode::StepConst(float dt)
{
    if (m_Values.empty() || m_Kind == VK_Color)
        return;
    m_Timer += dt;
    // With 3 keys and speed 0.5 the value holds each key for 0.5 seconds: 0, 1, 2, 0 and so on. It
    // is applied on every tick.
    if (m_Timer >= m_Speed)
    {
        m_Key = (unsigned short)((m_Key + 1) % m_Values.size());
        m_Timer = 0.0f;
    }
    Apply(m_Values[m_Key]);
}

void CPropertyModifierNode::StepRandom(float dt)
{
    // Keys 0 and 1 are the per-component lower and upper bounds.
    if (m_Values.size() < 2 || m_Kind == VK_Color)
        return;
    m_Timer -= dt;
    if (m_Timer >= 0.0f)
        return;
    m_Timer = 1.0f / m_Speed;
    const Vector3& low = m_Values[0];
    const Vector3& high = m_Values[1];
    Vector3 value = Current();
    // Components beyond the kind keep their current value. For Vector2 with bounds (0,0) and
    // (10,20) and a draw of 0.5, the value becomes (5,10).
    const int components = m_Kind == VK_Float ? 1 : m_Kind == VK_Vector2 ? 2 : 3;
    for (int i = 0; i < components; ++i)
        value[i] = low[i] + RandomUnit() * (high[i] - low[i]);
    Apply(value);
}

void CPropertyModifierNode::StepLinear(float dt)
{
    if (m_Values.empty() || m_Kind == VK_Color)
        return;
    const Vector3& goal = m_Values[m_Key];
    // Set after a wrap when ResetOnLoop is on. The value snaps to key 0, which then counts as
    // reached at once, and motion continues toward key 1.
    if (m_JumpToKey)
    {
        Apply(goal);
        m_JumpToKey = false;
    }
    const Vector3 current = Current();
    const float step = m_Speed * dt;
    bool reached = false;
    if (m_Kind == VK_Float)
    {
        const float difference = goal.x - current.x;
        if (std::fabs(difference) <= kReachedEpsilon)
            reached = true;
        else
        {
            const float direction = difference > 0.0f ? 1.0f : -1.0f;
            const float next = current.x + direction * step;
            // An overshoot counts as arrival. From 0 toward 1 at speed 2, a tick of 0.3 moves to
            // 0.6, and the next tick's 1.2 passes the goal.
            if ((goal.x - next) * direction <= 0.0f)
                reached = true;
            else
                Apply(Vector3(next, 0.0f, 0.0f));
        }
    }
    else
    {
        Vector3 difference = goal - current;
        if (m_Kind == VK_Vector2)
            difference.z = 0.0f;
        const float length = difference.Length();
        if (length <= kReachedEpsilon)
            reached = true;
        else
        {
            const Vector3 direction = difference / length;
            Vector3 next = current + direction * step;
            Vector3 remaining = goal - next;
            if (m_Kind == VK_Vector2)
                remaining.z = 0.0f;
            // A non-positive projection means the step passed the goal.
            if (remaining.Dot(direction) <= 0.0f)
                reached = true;
            else
                Apply(next);
        }
    }
    if (!reached)
        return;
    // Arrival snaps exactly to the goal before the next key is taken.
    Apply(goal);
    if (++m_Key >= m_Values.size())
    {
        // Without ResetOnLoop the value moves back from the last key toward key 0.
        m_Key = 0;
        if (m_ResetOnLoop)
            m_JumpToKey = true;
    }
}

void CPropertyModifierNode::StepSinus(float dt)
{
    // Colours are allowed here, blending red, green and blue.
    if (m_Values.size() < 2)
        return;
    m_Timer += dt;
    // u runs from 0 to 1. With m_Timer times m_Speed at π/2, u is 1 and the value equals key 1.
    const float u = (std::sin(m_Timer * m_Speed) + 1.0f) * 0.5f;
    const Vector3& low = m_Values[0];
    const Vector3& high = m_Values[1];
    Vector3 value = Current();
    const int components = m_Kind == VK_Float ? 1 : m_Kind == VK_Vector2 ? 2 : 3;
    for (int i = 0; i < components; ++i)
        value[i] = low[i] + u * (high[i] - low[i]);
    Apply(value);
}
