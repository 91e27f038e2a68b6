#pragma once
#include "scene/Node.h"

enum EModifierFunc : int
{
    MM_Const = 0,
    MM_Random = 1,
    MM_Linear = 2,
    MM_Sinus = 3,
    MM_Curve = 4,
};
VESK_DECLARE_ENUM(EModifierFunc)

// Animates one reflected property of a node (a Float, Vector2, Vector3 or Color), addressed by a dotted
// path from the target's class ("Transform.Position", "Transparency", "Transform.Extra.Scale"), with a
// simple function over key values: scenes blink, sway and cycle values with it without code. The
// target is "TargetNode" or the parent. Starts when the game plays; State 0 pauses it.
class CPropertyModifierNode : public CNode
{
    VESK_DECLARE_CLASS(CPropertyModifierNode, CNode)
public:
    enum EValueKind : unsigned char
    {
        VK_Float = 0,
        VK_Vector2 = 1,
        VK_Vector3 = 2,
        VK_Color = 3,
    };

    CPropertyModifierNode();
    void InitClass(CPropertyBuilder& builder);

    // Resolves the target and the property and sets the function up.
    void OnPlay() override;
    void OnTick(float dt) override;

    bool IsActive() const { return m_Value != nullptr && m_Target != nullptr; }
    CNode* GetTarget() const { return m_Target; }
    EValueKind GetValueKind() const { return m_Kind; }

    CNode* m_TargetNode = nullptr; // reference
    std::string m_PropertyName;
    EModifierFunc m_Function = MM_Random;
    std::vector<Vector3> m_Values;
    float m_Speed = 1.0f;
    float m_StartTime = -1.0f;
    bool m_ResetOnLoop = false;

private:
    bool Resolve();
    void Apply(const Vector3& value);
    Vector3 Current() const;
    void StepConst(float dt);
    void StepRandom(float dt);
    void StepLinear(float dt);
    void StepSinus(float dt);

    CNode* m_Target = nullptr;
    void* m_Value = nullptr;
    EValueKind m_Kind = VK_Float;
    // The value found at start (colours: red, green, blue).
    Vector3 m_StartValue;
    float m_Timer = 0.0f;
    unsigned short m_Key = 0;
    bool m_JumpToKey = false;
    bool m_TouchesTransform = false;
    bool m_TouchesTransparency = false;
};
