#pragma once
#include "core/math/CatmullRomCurve.h"
#include "core/math/Vector2.h"
#include "scene/Node.h"

// A flight of magic dust: an instance of the template "FXMagicDust" carried along a curve from a start
// to an end point in "duration" seconds. The curve runs through k points: the two ends and k - 2 between
// them, evenly spaced on the straight line and pushed sideways by 0.5 to 1 units to alternating sides,
// so the dust weaves. At the end the dust's particles stop spawning, the instance moves to the content
// parent to fade there on its own, and this node destroys itself. Made by the action
// "MagicDust:x0,y0,x1,y1,k,duration" (registered with the class); positions are world units on z = 0.
// Main thread only.
class CGOMagicDust : public CNode
{
    VESK_DECLARE_CLASS(CGOMagicDust, CNode)
public:
    static constexpr const char* TemplateName = "FXMagicDust";

    CGOMagicDust();
    // Registers the "MagicDust" action.
    void InitClass(CPropertyBuilder& builder);
    // A flight under the world's content parent (or root); null without a world.
    static CGOMagicDust* Spawn(Vector2 from, Vector2 to, unsigned points, float duration);
    void Setup(Vector2 from, Vector2 to, unsigned points, float duration);

    // Builds the curve and starts the dust.
    void OnPlay() override;
    void OnTick(float dt) override;

    const CatmullRomCurve& GetCurve() const { return m_Curve; }
    CNode* GetDust() const { return m_Dust; }
    float GetTime() const { return m_Time; }
    float GetDuration() const { return m_Duration; }
    bool IsStarted() const { return m_Started; }

private:
    void Start();
    void Finish();

    Vector2 m_From;
    Vector2 m_To;
    unsigned m_Points = 2;
    float m_Duration = 1.0f;
    float m_Time = 0.0f;
    CatmullRomCurve m_Curve;
    CNode* m_Dust = nullptr;
    bool m_Started = false;
};
