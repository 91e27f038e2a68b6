// The ready-made effect queues of the action manager (FX_...).
#include "core/Check.h"
#include "core/STLString.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/ActionTargets.h"
#include "scene/Input.h"
#include "scene/SubSceneNode.h"
#include "scene/World.h"

namespace
{
// Writes "effect: why" to the general log; each effect below uses it for a refusal that returns
// null.
void LogEffect(const char* effect, const char* why)
{
    VeskLog(LOG_General, "%s: %s", effect, why);
}

// Does nothing when there is no input system, so the effects still run without one.
void LockInput(float seconds)
{
    if (GInput)
        GInput->LockInput(seconds);
}

// The first node below `node` the test accepts: direct children first, then each child's subtree.
template <class Test>
CNode* FindFirstBelow(CNode* node, Test test)
{
    for (CNode* child = node->GetChildren(); child; child = child->GetNextSibling())
        if (test(child))
            return child;
    // Reached only when no direct child passes; then each child's whole subtree is searched in
    // sibling order, so a match under the first child wins over one under the second, whatever
    // their depths.
    for (CNode* child = node->GetChildren(); child; child = child->GetNextSibling())
        if (CNode* found = FindFirstBelow(child, test))
            return found;
    return nullptr;
}
} // namespace

// The clone goes under the world's root rather than the node's parent, at the world position of
// the node's nearest transform. The node's own world is preferred over the global one. Returns
// null without cloning when there is no world or root, and null when cloning fails.
CNode* CppActionManager::CloneAtWorldPosition(CNode* node)
{
    CWorld* world = node->GetWorld() ? node->GetWorld() : GWorld;
    CNode* root = world ? world->GetRootNode() : nullptr;
    CNode* clone = root ? node->CloneNode() : nullptr;
    if (!clone)
        return nullptr;
    if (const CTransform* transform = node->GetNearestTransform())
        clone->CreateTransform()->SetPosition(transform->GetWorldPosition());
    root->AddChild(clone);
    return clone;
}

CActionNode* CppActionManager::FX_Fade(CNode* node, float from, float to, float time, CNode* parent)
{
    if (!node)
        return nullptr;
    std::vector<std::string> lines = {STLString::format("Fade:%u,%f,%f,%f", GetNodeHandle(node), from, to, time)};
    // With a parent, the queue is added under that parent and null is passed as the second
    // argument; otherwise the faded node is passed there.
    return parent ? AddQueue(lines, nullptr, parent) : AddQueue(lines, node, nullptr);
}

CActionNode* CppActionManager::FX_Plum(CNode* node, float a)
{
    if (!node)
        return nullptr;
    const unsigned n = GetNodeHandle(node);
    // Each pair is a from and a to scale. For a = 0.2 the node goes 0.8 to 1.2, 1.2 to 1.0, 1.0 to
    // 1.1, then 1.1 to 1.0, each over 0.1 seconds on the extra scale.
    const float steps[][2] = {{1.0f - a, 1.0f + a}, {1.0f + a, 1.0f}, {1.0f, 1.0f + a / 2.0f}, {1.0f + a / 2.0f, 1.0f}};
    std::vector<std::string> lines = {STLString::format("Show:%u,true", n)};
    for (const auto& step : steps)
    {
        // Only the Show line comes before the first step, so the first scale starts at once and
        // each later one waits for the one before it.
        if (lines.size() > 1)
            lines.push_back("WaitForActions");
        lines.push_back(STLString::format("Scale:%u,%f,%f,0.1,true", n, step[0], step[1]));
    }
    return AddQueue(lines, node, nullptr);
}

CActionNode* CppActionManager::FX_ClickPlum(CNode* node)
{
    if (!node)
        return nullptr;
    const unsigned n = GetNodeHandle(node);
    std::vector<std::string> lines = {STLString::format("Show:%u,true", n)};
    // Fixed squash steps written as from,to pairs and joined into each Scale line, in the same
    // order and with the same waits as FX_Plum.
    for (const char* step : {"0.9,1.2", "1.2,0.9", "0.9,1.1", "1.1,1.0"})
    {
        if (lines.size() > 1)
            lines.push_back("WaitForActions");
        lines.push_back(STLString::format("Scale:%u,%s,0.1,true", n, step));
    }
    return AddQueue(lines, node, nullptr);
}

CActionNode* CppActionManager::FX_Jump(CNode* node, float height, float time)
{
    const CTransform* transform = node ? node->GetTransform() : nullptr;
    if (!transform)
    {
        LogEffect("FX_Jump", "the node has no transform of its own");
        return nullptr;
    }
    const unsigned n = GetNodeHandle(node);
    const Vector3 start = transform->GetPosition();
    // MoveBySin with frequency pi moves the node by height along negative y and back over time.
    // The final MoveTo with time 0 then snaps it to the saved start position.
    return AddQueue({STLString::format("MoveBySin:%u,0,%f,0,3.14159265,%f", n, -height, time), "WaitForActions",
                     STLString::format("MoveTo:%u,%f,%f,%f,0", n, start.x, start.y, start.z)},
                    nullptr, nullptr);
}

CActionNode* CppActionManager::FX_Click(CNode* node, const std::string& message)
{
    if (!node)
        return nullptr;
    LockInput(0.5f);
    CNode* clone = CloneAtWorldPosition(node);
    if (!clone)
    {
        LogEffect("FX_Click", "the node cannot be copied");
        return nullptr;
    }
    // The clone is drawn on layer 30000 at half transparency. Over 0.3 seconds it fades from 0.5
    // to 0 while growing to 1.75 times its size. The message goes out after 0.15 seconds, and the
    // clone is destroyed once both actions end.
    clone->SetLayer(30000);
    clone->SetTransparency(0.5f);
    const unsigned n = GetNodeHandle(clone);
    std::vector<std::string> lines = {STLString::format("Fade:%u,0.5,0,0.3", n), STLString::format("Scale:%u,1,1.75,0.3", n),
                                      "Wait:0.15"};
    if (!message.empty())
        lines.push_back("Msg:" + message);
    lines.push_back("WaitForActions");
    lines.push_back(STLString::format("Destroy:%u", n));
    return AddQueue(lines, nullptr, nullptr);
}

CActionNode* CppActionManager::FX_ClickFlash(CNode* node, const std::string& message)
{
    if (!node)
        return nullptr;
    LockInput(0.3f);
    CNode* clone = node->CloneNode();
    // Unlike FX_Click, the clone stays under the node's own parent (or the world's root for a
    // parentless node), one layer above the original, so it covers it in place.
    CNode* parent = node->GetParent() ? node->GetParent() : (GWorld ? GWorld->GetRootNode() : nullptr);
    if (!clone || !parent)
    {
        // The clone is not in the tree yet, so it is released here.
        if (clone)
            clone->Release();
        LogEffect("FX_ClickFlash", "the node cannot be copied");
        return nullptr;
    }
    clone->m_Layer = short(node->m_Layer + 1);
    parent->AddChild(clone);
    ActionColors().SetBlendMode(clone, ActionBlend::SolidColor);
    ActionColors().SetColor(clone, Color(1.0f, 1.0f, 1.0f, 1.0f));
    ActionSprites().CopyAnimationState(node, clone);
    const unsigned n = GetNodeHandle(clone);
    std::vector<std::string> lines;
    // Two blinks of 0.03 seconds hidden and 0.03 seconds shown, then the white copy fades out over
    // 0.4 seconds.
    for (int blink = 0; blink < 2; ++blink)
    {
        lines.push_back("Wait:0.03");
        lines.push_back(STLString::format("Fade:%u,0,0,0", n));
        lines.push_back("Wait:0.03");
        lines.push_back(STLString::format("Fade:%u,1,1,0", n));
    }
    lines.push_back(STLString::format("Fade:%u,1,0,0.4", n));
    lines.push_back("Wait:0.25");
    if (!message.empty())
        lines.push_back("Msg:" + message);
    lines.push_back("WaitForActions");
    lines.push_back(STLString::format("Destroy:%u", n));
    return AddQueue(lines, nullptr, nullptr);
}

CSubSceneNode* CppActionManager::FX_SubScene(const std::string& name, short layer, CNode* parent)
{
    if (!parent)
        parent = GWorld ? GWorld->GetContentParentOrRoot() : nullptr;
    if (!parent)
    {
        LogEffect("FX_SubScene", "there is no world to add the sub-scene to");
        return nullptr;
    }
    CSubSceneNode* sub = CObject::CreateObject<CSubSceneNode>();
    if (!sub)
        return nullptr;
    // The scene to load is the given name, and the node's own name is that name plus "SubScene".
    // The node then fades in over 0.4 seconds in a queue that it owns.
    sub->m_Scene = name;
    sub->m_Name = name + "SubScene";
    sub->m_Layer = layer;
    parent->AddChild(sub);
    FX_Fade(sub, 0.0f, 1.0f, 0.4f, nullptr);
    return sub;
}

CActionNode* CppActionManager::FX_CloneFadeDestroy(CNode* node, float time)
{
    CNode* clone = node ? CloneAtWorldPosition(node) : nullptr;
    if (!clone)
        return nullptr;
    const unsigned n = GetNodeHandle(clone);
    // The clone starts fully opaque, whatever the original's transparency.
    return AddQueue({STLString::format("Fade:%u,1.0,0,%f", n, time), "WaitForActions", STLString::format("Destroy:%u", n)},
                    nullptr, nullptr);
}

CActionNode* CppActionManager::FX_WaitFadeAndDie(CNode* node, float wait, float fade)
{
    if (!node)
        return nullptr;
    const unsigned n = GetNodeHandle(node);
    std::vector<std::string> lines;
    if (wait > 0.0f)
        lines.push_back(STLString::format("Wait:%f", wait));
    // A from of -1 makes Fade start at the node's current transparency. Destroy with a second
    // argument first detaches the node's particle effect and trail.
    lines.push_back(STLString::format("Fade:%u,-1,0,%f", n, fade));
    lines.push_back("WaitForActions");
    lines.push_back(STLString::format("Destroy:%u,true", n));
    return AddQueue(lines, node, nullptr);
}

CActionNode* CppActionManager::FX_ScreenTransition(unsigned direction)
{
    // Only directions 0 and 1 are accepted. Direction 1 uses the ScreenTransitionIn template
    // starting at x 0; direction 0 uses the Out template starting at x -256.
    if (direction > 1 || !GWorld)
        return nullptr;
    LockInput(0.55f);
    CNode* cover = GWorld->CreateTemplateInstance(direction == 1 ? "ScreenTransitionIn" : "ScreenTransitionOut", false);
    if (!cover)
        return nullptr;
    CTransform* transform = cover->CreateTransform();
    Vector3 position = transform->GetPosition();
    position.x = direction == 1 ? 0.0f : -256.0f;
    transform->SetPosition(position);
    GWorld->GetRootNode()->AddChild(cover);
    const unsigned n = GetNodeHandle(cover);
    // Both directions slide 1280 units right in 0.5 seconds, inside the 0.55 second input lock.
    std::vector<std::string> lines = {STLString::format("MoveByOffset:%u,1280,0,0,0.5", n), "WaitForActions"};
    // Sliding in, the cover stays until the next scene replaces it.
    if (direction == 1)
        lines.push_back(STLString::format("Destroy:%u", n));
    return AddQueue(lines, nullptr, nullptr);
}

CActionNode* CppActionManager::FX_DetachAllEffects(CNode* node, float time)
{
    if (!node || !GWorld)
        return nullptr;
    CNode* parent = GWorld->GetContentParentOrRoot();
    IActionEffects& effects = ActionEffects();
    // Only the first particle effect and the first trail found are moved to the world's content
    // parent, so they outlive the node. The particle effect is handed the time through
    // EmitForTime. The result is always null.
    if (CNode* particles = FindFirstBelow(node, [&](CNode* n) { return effects.IsParticleEffect(n); }))
    {
        particles->ChangeParent(parent);
        effects.EmitForTime(particles, time, true);
    }
    if (CNode* trail = FindFirstBelow(node, [&](CNode* n) { return effects.IsTrail(n); }))
    {
        trail->ChangeParent(parent);
        effects.DetachTrail(trail);
    }
    return nullptr;
}
