/*
 * Builds the floating points popup and the action-queue scripts that animate it. Spawn drives
 * everything: MakeNumber turns Layout's glyphs into hidden sprites, the popup is attached under
 * the parent or the world root, RevealGlyphs queues one staggered reveal script per glyph, effect
 * templates are created hidden, and PopupLines is queued on the popup to show those effects,
 * settle the points and destroy the popup. Types other than 0 also queue a DustLines flight that
 * adds the points. Every script is a list of "Action:args" strings, and nodes are named by the
 * handles GActionManager gives out.
 */
#include "game/flow/ScorePopup.h"

#include "core/RandomGenerator.h"
#include "drawables/SpriteNode.h"
#include "logic/ActionManager.h"
#include "scene/World.h"

#include <cstdio>

namespace
{
// Proportions of our glyph art (bon_p is square, the digits 44 x 64).
constexpr float LetterHeight = 0.17f;
constexpr float DigitHeight = 0.24f;
constexpr float DigitAspect = 44.0f / 64.0f;

// Formats one double into a 64-character buffer, and snprintf cuts off longer output; for example
// Format("Wait:%f", 0.5) gives "Wait:0.500000".
std::string Format(const char* format, double a)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, a);
    return text;
}

// Joins an action and its arguments with a colon, so Line("Destroy", "12") gives "Destroy:12".
std::string Line(const char* action, const std::string& args)
{
    return std::string(action) + ":" + args;
}

int RandomKind()
{
    // Without a random generator the dust kind is always 3.
    return GRand ? GRand->RandomRangeInt(3, 4) : 3;
}
}

// Worked case for points 5 at scale 1: "p" is 0.17 wide and centred at 0.085, then "5" is 0.24 ×
// 0.6875 = 0.165 wide and centred at 0.192 + 0.0825 = 0.2745. The total span is 0.357, so after
// centring the glyphs sit at about -0.0935 and 0.096.
std::vector<CScorePopup::SGlyph> CScorePopup::Layout(int points, float scale)
{
    std::vector<SGlyph> glyphs;
    const std::string text = "p" + std::to_string(points);
    float width = 0.0f;
    for (char c : text)
    {
        SGlyph glyph;
        glyph.m_Texture = std::string("bon_") + c;
        glyph.m_Height = (c == 'p' ? LetterHeight : DigitHeight) * scale;
        glyph.m_Width = c == 'p' ? glyph.m_Height : glyph.m_Height * DigitAspect;
        glyph.m_X = width + glyph.m_Width / 2.0f;
        width += glyph.m_Width + GlyphGap;
        glyphs.push_back(glyph);
    }
    // The loop also added a gap after the last glyph; removing it makes width the span from the
    // first glyph's left edge to the last one's right edge, so the centring below is symmetric.
    width -= GlyphGap;
    for (SGlyph& glyph : glyphs)
        glyph.m_X -= width / 2.0f;
    return glyphs;
}

const char* CScorePopup::EffectTemplate(int type)
{
    static const char* const templates[] = {nullptr,         "FXBunchToBunch", "FXSerialConnector", "FXBounceAndJoin",
                                            "FXDoubleImpact", "FXChameleon",   "FXIAmDone",         "FXFullMealDeal",
                                            nullptr,          nullptr};
    // Types out of range and the empty slots 0, 8 and 9 give null, and Spawn then makes no effect
    // node.
    return type >= 0 && type < 10 ? templates[type] : nullptr;
}

float CScorePopup::EffectDrop(int type)
{
    // Only types 6 and 7 place their effect below the award; Spawn gives their fire effect the
    // same drop.
    return type == 6 ? 0.3f : type == 7 ? 0.43f : 0.0f;
}

std::string CScorePopup::NextBonusSound()
{
    // The static is set once, on the first call, and is shared by every popup; counter % 4 + 1
    // then cycles 1→2→3→4→1, e.g. 4 % 4 + 1 = 1.
    static int counter = GRand ? GRand->RandomRangeInt(1, 3) : 1;
    const std::string name = "bonus" + std::to_string(counter);
    counter = counter % 4 + 1;
    return name;
}

Vector3 CScorePopup::BonusCounterTarget(bool wideScreen)
{
    // Fixed fallback positions; the caller decides whether the screen is wide.
    return wideScreen ? Vector3(-3.85f, 2.6f, 0.0f) : Vector3(-3.525f, 3.025f, 0.0f);
}

// Script order: wait `delay`, show each effect with a nonzero handle, then either float up and
// fade (type 0) or play a sound, pulse the scale and fade (other types), and finally wait for the
// actions and destroy the popup.
std::vector<std::string> CScorePopup::PopupLines(int points, int type, float delay, unsigned self, unsigned effect,
                                                 unsigned extraEffect)
{
    const std::string h = std::to_string(self);
    const std::string p = std::to_string(points);
    std::vector<std::string> lines = {Format("Wait:%f", delay)};
    // A zero handle stands for no effect node, so no Show line is written for it.
    if (effect)
        lines.push_back(Line("Show", std::to_string(effect)));
    if (extraEffect)
        lines.push_back(Line("Show", std::to_string(extraEffect)));
    if (type == 0)
    {
        // Only type 0 adds its points here; for the other types Spawn queues DustLines, which adds
        // them after the flight, so adding them here as well would count them twice.
        lines.push_back(Line("AddBonusPoints", p));
        lines.push_back(Line("MoveByOffset", h + ",0,0.5,0,0.25"));
        lines.push_back("Wait:0.5");
        lines.push_back(Line("Fade", h + ",1,0,0.2"));
    }
    else
    {
        lines.push_back(Line("Sound", NextBonusSound()));
        lines.push_back("Wait:0.3");
        lines.push_back(Line("Scale", h + ",1,1.2,1.2"));
        lines.push_back("Wait:0.9");
        lines.push_back(Line("Fade", h + ",1,0,0.3"));
    }
    // Destroy comes after WaitForActions so the popup is not removed while its fade is still
    // running.
    lines.push_back("WaitForActions");
    lines.push_back(Line("Destroy", h));
    return lines;
}

std::vector<std::string> CScorePopup::DustLines(int points, float delay, const Vector3& from, const Vector3& to, int kind)
{
    char dust[128];
    // Only the x and y of both points go into the line; z is dropped.
    std::snprintf(dust, sizeof(dust), "MagicDust:%f,%f,%f,%f,%d,1", from.x, from.y, to.x, to.y, kind);
    // AddBonusPoints comes after a fixed 0.97-second wait once the dust starts, so the score
    // changes later than the popup appears.
    return {Format("Wait:%f", delay), dust, "Wait:0.97", Line("AddBonusPoints", std::to_string(points))};
}

std::vector<std::string> CScorePopup::BeamLines(int points, const Vector3& from, const Vector3& to, int kind)
{
    char dust[128];
    std::snprintf(dust, sizeof(dust), "MagicDust:%f,%f,%f,%f,%d,1", from.x, from.y, to.x, to.y, kind);
    // Unlike DustLines there is no starting delay, and the points go to the aims instead of the
    // bonus points.
    return {dust, "Wait:0.97", Line("AddAims", std::to_string(points))};
}

// Sprite positions and sizes are Layout's values times Magnify. The sprites start hidden so
// RevealGlyphs can show them one by one, and every node is marked not saveable; the caller must
// attach the returned node.
CNode* CScorePopup::MakeNumber(int points, float scale, unsigned short renderPasses)
{
    auto* popup = CObject::CreateObject<CNode>();
    popup->m_Name = CName("ScorePopup");
    popup->SetFlag(CNode::NF_NotSaveable);
    popup->CreateTransform();
    for (const SGlyph& glyph : Layout(points, scale))
    {
        auto* sprite = CObject::CreateObject<CSpriteNode>();
        sprite->m_Name = CName("Glyph");
        sprite->SetFlag(CNode::NF_NotSaveable);
        sprite->CreateTransform()->SetPosition(Vector3(glyph.m_X * Magnify, 0.0f, 0.0f));
        sprite->m_Texture = glyph.m_Texture;
        sprite->m_Size = Vector2(glyph.m_Width, glyph.m_Height) * Magnify;
        sprite->m_BlendMode = BM_Alpha;
        sprite->m_Layer = Layer;
        sprite->m_RenderPasses = renderPasses;
        sprite->Show(false);
        popup->AddChild(sprite);
    }
    return popup;
}

// With Pop = 0.3 the four steps scale 0.7→1.3, 1.3→1.0, 1.0→1.15 and 1.15→1.0, and each Scale line
// carries the same fixed 0.1 argument.
std::vector<std::string> CScorePopup::RevealLines(unsigned handle, float wait)
{
    const std::string h = std::to_string(handle);
    // The bounce uses the extra scale, so the popup's own "Scale" growth is left alone; the first step
    // sets its start at once, before the glyph shows.
    const float steps[][2] = {{1.0f - Pop, 1.0f + Pop}, {1.0f + Pop, 1.0f}, {1.0f, 1.0f + Pop / 2.0f}, {1.0f + Pop / 2.0f, 1.0f}};
    std::vector<std::string> lines = {Format("Wait:%f", wait)};
    for (const auto& step : steps)
    {
        // The first Scale follows the initial wait directly; each later step waits for the
        // previous one to finish.
        if (lines.size() > 1)
            lines.push_back("WaitForActions");
        char scale[96];
        std::snprintf(scale, sizeof(scale), "Scale:%u,%f,%f,0.1,true", handle, step[0], step[1]);
        lines.push_back(scale);
        // The size is 2 only right after the first Scale line, so Show is written once, between
        // the first and the second step.
        if (lines.size() == 2)
            lines.push_back(Line("Show", h));
    }
    return lines;
}

void CScorePopup::RevealGlyphs(CNode* popup, float delay)
{
    if (!GActionManager)
        return;
    // The runners join the popup as children: take the glyphs first.
    std::vector<CNode*> glyphs;
    for (CNode* child = popup->GetChildren(); child; child = child->GetNextSibling())
        glyphs.push_back(child);
    unsigned index = 0;
    for (CNode* glyph : glyphs)
    {
        // The reveals are staggered by GlyphReveal: for "p25" with delay 0.2, the glyphs show at
        // 0.2, 0.35 and 0.5 seconds. Each queue is owned by its glyph, with the popup as parent.
        GActionManager->AddQueue(RevealLines(GActionManager->GetNodeHandle(glyph), delay + GlyphReveal * float(index)),
                                 glyph, popup);
        ++index;
    }
}

CNode* CScorePopup::Spawn(int points, const Vector3& position, int type, float delay, CNode* parent,
                          unsigned short renderPasses, const STargets& targets)
{
    // Without an action manager or a world nothing is built and null is returned.
    if (!GActionManager || !GWorld)
        return nullptr;
    // Bonus food shows no number: only the beam flight from `position` to the beams target is
    // queued.
    if (type == BonusFoodType)
    {
        GActionManager->AddQueue(BeamLines(points, position, targets.m_Beams, RandomKind()), nullptr, parent);
        return nullptr;
    }

    // Type 0 uses scale 1.1 and every other type 1.25.
    CNode* popup = MakeNumber(points, ScaleFor(type), renderPasses);
    popup->GetTransform()->SetPosition(position);
    if (parent)
        parent->AddChild(popup);
    else
        GWorld->AddNodeToRoot(popup);

    RevealGlyphs(popup, delay);

    // Each effect is created hidden, lowered by `drop`, and added under the same parent as the
    // popup; PopupLines' Show line reveals it after the delay. A null name or a template that
    // fails to instantiate gives null.
    auto makeEffect = [&](const char* name, float drop) -> CNode* {
        if (!name)
            return nullptr;
        CNode* effect = GWorld->CreateTemplateInstance(name, false);
        if (!effect)
            return nullptr;
        effect->SetFlag(CNode::NF_NotSaveable);
        // Uses the template's own transform when it has one and creates one otherwise.
        CTransform* transform = effect->GetTransform() ? effect->GetTransform() : effect->CreateTransform();
        transform->SetPosition(position - Vector3(0.0f, drop, 0.0f));
        effect->Show(false);
        if (parent)
            parent->AddChild(effect);
        else
            GWorld->AddNodeToRoot(effect);
        return effect;
    };
    CNode* effect = makeEffect(EffectTemplate(type), EffectDrop(type));
    // Types 6 and 7 get a second fire effect at the same spot.
    CNode* fire = (type == 6 || type == 7) ? makeEffect("TreeFX_Fire", EffectDrop(type)) : nullptr;

    const unsigned self = GActionManager->GetNodeHandle(popup);
    // The popup owns its queue, so the queue runs with the popup's handle `self` until the Destroy
    // line.
    GActionManager->AddQueue(PopupLines(points, type, delay, self, GActionManager->GetNodeHandle(effect),
                                        GActionManager->GetNodeHandle(fire)),
                             popup, parent);
    // Type 0 adds its points in PopupLines, and type 8 returned earlier, so only the remaining
    // types fly dust.
    if (type != 0)
    {
        CActionNode* dust = GActionManager->AddQueue(
            DustLines(points, delay, position, targets.m_Bonus, RandomKind()), nullptr, parent);
        if (dust)
            dust->m_Name = CName("#$%points");
    }
    return popup;
}
