// Actions for the flow of a queue (waits, jumps, messages, scripts) and the instant ones that hand a
// node to its own layer (visibility, state, templates, sprites, sounds, bodies, text).
#include "core/RandomGenerator.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/ActionTargets.h"
#include "logic/Actions_internal.h"
#include "logic/ArgsParser.h"
#include "logic/LogicAction.h"
#include "scene/Game.h"
#include "scene/Node.h"
#include "scene/World.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using LogicInternal::CheckArgs;
using LogicInternal::GameTime;
using LogicInternal::LogAction;

namespace
{
// Returns the queue whose line is being turned into an action. Actions that need their queue log
// and give up when called outside one.
CActionNode* CurrentRunner(const char* action)
{
    CActionNode* runner = CActionNode::s_CurrentActionNode;
    if (!runner)
        LogAction(action, "runs only inside an action queue");
    return runner;
}

// ---------------------------------------------------------------------------------------------------
// Waiting

class CWaitAction : public LogicAction
{
public:
    // The start is read from game time when the line runs, so a wait is measured from its own line
    // rather than from the start of the queue.
    explicit CWaitAction(float seconds) : LogicAction(nullptr, true), m_Seconds(seconds), m_Start(GameTime()) {}

    void Update(float dt) override
    {
        // Game time: a paused game holds every wait. Without a game the runner's own steps count.
        if (GGame)
            m_Running = GGame->m_GameTime < m_Start + m_Seconds;
        else
        {
            // Here the runner's per-tick steps are summed instead. For "Wait:1" at 0.25 seconds a
            // tick, the fourth step ends it.
            m_Elapsed += dt;
            m_Running = m_Elapsed < m_Seconds;
        }
    }

private:
    float m_Seconds;
    float m_Start;
    float m_Elapsed = 0.0f;
};

LogicAction* CreateWait(const char* text)
{
    ArgsParser args(text);
    float seconds = args.GetFloat(0);
    // A second number makes the wait random between the two: "Wait:1,3" lasts 1 plus 2 times a
    // random fraction. A maximum that is not above the minimum leaves the first value.
    if (args.GetNumArgs() > 1)
    {
        const float most = args.GetFloat(1);
        if (most > seconds)
        {
            const float r = GRand ? GRand->RandomFloat() : float(std::rand()) / float(RAND_MAX);
            seconds += (most - seconds) * r;
        }
    }
    // Checked after the values are read; a line with no number yields no wait.
    if (!CheckArgs(args, 1, "Wait", "seconds [, max]"))
        return nullptr;
    return new CWaitAction(seconds);
}

class CWaitForActionsAction : public LogicAction
{
public:
    // Blocks the queue until its runner's list of running actions holds at most one entry.
    explicit CWaitForActionsAction(CActionNode* runner) : LogicAction(nullptr, true), m_Runner(runner) {}

    // The runner owns this action, so it outlives it.
    void Update(float) override { m_Running = m_Runner->m_RunningActions.size() > 1; }

private:
    CActionNode* m_Runner;
};

LogicAction* CreateWaitForActions(const char*)
{
    CActionNode* runner = CurrentRunner("WaitForActions");
    return runner ? new CWaitForActionsAction(runner) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Flow

LogicAction* CreateLabel(const char*)
{
    // A label does nothing when run; it only marks a line for GoTo.
    return nullptr;
}

LogicAction* CreateGoTo(const char* text)
{
    ArgsParser args(text);
    if (!CheckArgs(args, 1, "GoTo", "label"))
        return nullptr;
    CActionNode* runner = CurrentRunner("GoTo");
    if (!runner)
        return nullptr;
    // "GoTo:end" searches for the text "Label:end" anywhere in a line, from the top, and jumps to
    // the first line containing it. With no match, the queue stays where it is.
    const std::string label = "Label:" + args.GetString(0);
    for (unsigned i = 0; i < runner->m_Lines.size(); ++i)
        if (runner->m_Lines[i].find(label) != std::string::npos)
        {
            runner->JumpTo(i);
            return nullptr;
        }
    LogAction("GoTo", "no line \"%s\" in the queue", label.c_str());
    return nullptr;
}

LogicAction* CreateMsg(const char* text)
{
    ArgsParser args(text);
    // The value defaults to 0 when the line has only the message.
    const unsigned value = args.GetNumArgs() > 1 ? args.GetUInt(1) : 0u;
    if (!CheckArgs(args, 1, "Msg", "message [, value]"))
        return nullptr;
    if (args.GetString(0).empty())
    {
        LogAction("Msg", "the message is empty");
        return nullptr;
    }
    if (!GGame)
    {
        LogAction("Msg", "no game to send \"%s\" to", args.GetString(0).c_str());
        return nullptr;
    }
    GGame->SendGlobalMessage(args.GetString(0), value);
    return nullptr;
}

LogicAction* CreateEvent(const char* text)
{
    ArgsParser args(text);
    if (!CheckArgs(args, 1, "Event", "section, or xname, section"))
        return nullptr;
    CNode* node = nullptr;
    std::string section;
    if (args.GetNumArgs() == 1)
    {
        CActionNode* runner = CurrentRunner("Event");
        if (!runner)
            return nullptr;
        // With one argument, the script section runs on the queue's owner, or on its target when
        // there is no owner.
        node = runner->m_Owner ? runner->m_Owner : runner->m_Target;
        section = args.GetString(0);
        if (!node)
            LogAction("Event", "the queue has neither owner nor target to run \"%s\" on", section.c_str());
    }
    else
    {
        const std::string& name = args.GetString(0);
        section = args.GetString(1);
        CNode* base = GWorld ? GWorld->GetContentParentOrRoot() : nullptr;
        // With two arguments, the first character of the name is dropped and the rest is looked up
        // under the world's content parent. A name of one character or less finds nothing.
        node = base && name.size() > 1 ? base->FindChildByName(name.substr(1)) : nullptr;
        if (!node)
            LogAction("Event", "no top-level node \"%s\"", name.size() > 1 ? name.c_str() + 1 : "");
    }
    if (node)
        node->ExecuteQuillScript(section, nullptr, false);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Nodes

LogicAction* CreateDestroy(const char* text)
{
    ArgsParser args(text);
    // "Destroy" alone names nothing.
    if (args.GetNumArgs() == 0)
        return nullptr;
    CNode* node = args.GetNode(0);
    if (!node)
        return nullptr;
    // Any second argument, whatever its value, first moves the node's particle effect and trail to
    // the world through FX_DetachAllEffects.
    if (args.GetNumArgs() > 1 && GActionManager)
        GActionManager->FX_DetachAllEffects(node, 0.0f);
    node->Destroy();
    return nullptr;
}

LogicAction* CreateShow(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    if (!CheckArgs(args, 1, "Show", "node [, visible]") || !node)
        return nullptr;
    // Without a second argument the node is shown.
    node->Show(args.GetOptionalBool(1, true));
    return nullptr;
}

LogicAction* CreateState(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    const int value = args.GetInt(1);
    if (!CheckArgs(args, 2, "State", "node, value") || !node)
        return nullptr;
    // The value is cut to a char before it is passed on.
    node->OnChangeState(char(value));
    return nullptr;
}

LogicAction* CreateTemplate(const char* text)
{
    ArgsParser args(text);
    const unsigned count = args.GetNumArgs();
    // A position is all three coordinates or none (a missing one fails the line).
    const Vector3 position = count > 1 ? Vector3(args.GetFloat(1), args.GetFloat(2), args.GetFloat(3)) : Vector3();
    const float emitTime = count >= 5 ? args.GetFloat(4) : 0.0f;
    if (!CheckArgs(args, 1, "Template", "name [, x, y, z [, time]]") || !GWorld)
        return nullptr;
    CNode* instance = GWorld->CreateTemplateInstance(args.GetString(0), false);
    if (!instance)
        return nullptr;
    // With the name alone, the instance takes the local position of the owner's nearest transform;
    // with no owner or no transform it keeps its own position.
    if (count == 1)
    {
        CActionNode* runner = CActionNode::s_CurrentActionNode;
        CNode* owner = runner ? runner->m_Owner : nullptr;
        if (const CTransform* at = owner ? owner->GetNearestTransform() : nullptr)
            instance->CreateTransform()->SetPosition(at->GetPosition());
    }
    else
        instance->CreateTransform()->SetPosition(position);
    GWorld->GetContentParentOrRoot()->AddChild(instance);
    // The emit time is used only when the instance is a particle effect; other templates ignore
    // it.
    if (count >= 5 && ActionEffects().IsParticleEffect(instance))
        ActionEffects().EmitForTime(instance, emitTime, false);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Sprites and text

LogicAction* CreateSetTexture(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    if (!CheckArgs(args, 2, "SetTexture", "node, texture") || !node)
        return nullptr;
    if (!ActionSprites().SetTexture(node, args.GetString(1)))
        LogAction("SetTexture", "node '%s' is no sprite", node->m_Name.c_str());
    return nullptr;
}

// Shared check for the animation actions: the line must have minArgs values, the node must exist
// and it must be a motion sprite. Each refusal returns null.
CNode* MotionSprite(ArgsParser& args, unsigned minArgs, const char* action, const char* usage)
{
    CNode* node = args.GetNode(0);
    if (!CheckArgs(args, minArgs, action, usage) || !node)
        return nullptr;
    if (!ActionSprites().IsMotionSprite(node))
    {
        LogAction(action, "node '%s' is no motion sprite", node->m_Name.c_str());
        return nullptr;
    }
    return node;
}

LogicAction* CreateSetAnim(const char* text)
{
    ArgsParser args(text);
    // Loops default to 0 when not given.
    const int loops = args.GetNumArgs() > 2 ? args.GetInt(2) : 0;
    if (CNode* node = MotionSprite(args, 2, "SetAnim", "node, animation [, loops]"))
        ActionSprites().SetAnimation(node, args.GetString(1), loops);
    return nullptr;
}

LogicAction* CreateSetAnimIfIdle(const char* text)
{
    ArgsParser args(text);
    const int loops = args.GetNumArgs() > 2 ? args.GetInt(2) : 0;
    if (CNode* node = MotionSprite(args, 2, "SetAnimIfIdle", "node, animation [, loops]"))
        if (ActionSprites().GetAnimation(node) == "idle")
            ActionSprites().SetAnimation(node, args.GetString(1), loops);
    return nullptr;
}

LogicAction* CreateSetAnimSpeed(const char* text)
{
    ArgsParser args(text);
    const float speed = args.GetFloat(1);
    if (CNode* node = MotionSprite(args, 2, "SetAnimSpeed", "node, speed"))
        ActionSprites().SetAnimSpeed(node, speed);
    return nullptr;
}

LogicAction* CreateSetAnimDef(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    if (!CheckArgs(args, 2, "SetAnimDef", "node, definition") || !node)
        return nullptr;
    if (!ActionSprites().SetAnimDefinition(node, args.GetString(1)))
        LogAction("SetAnimDef", "node '%s' is no animated sprite", node->m_Name.c_str());
    return nullptr;
}

LogicAction* CreateSetText(const char* text)
{
    ArgsParser args(text);
    CNode* node = args.GetNode(0);
    // The text is everything after the first comma, commas included.
    const char* comma = text ? std::strchr(text, ',') : nullptr;
    if (!comma)
    {
        LogAction("SetText", "expects node, text, got \"%s\"", args.GetText().c_str());
        return nullptr;
    }
    if (node && !ActionText().SetText(node, comma + 1))
        LogAction("SetText", "node '%s' is no text node", node->m_Name.c_str());
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Sound and music

LogicAction* CreateSound(const char* text)
{
    ArgsParser args(text);
    // The volume is given in percent, so 50 becomes 0.5; without it, -1 is passed.
    const float volume = args.GetNumArgs() > 1 ? args.GetFloat(1) / 100.0f : -1.0f;
    if (!CheckArgs(args, 1, "Sound", "name [, volume]"))
        return nullptr;
    ActionAudio().PlaySound(args.GetString(0), volume);
    return nullptr;
}

LogicAction* CreateSoundLoop(const char* text)
{
    ArgsParser args(text);
    if (!CheckArgs(args, 1, "SoundLoop", "name [, stop]"))
        return nullptr;
    CActionNode* runner = CurrentRunner("SoundLoop");
    if (!runner)
        return nullptr;
    // Children of the runner, so a loop stops when its queue ends.
    const std::string name = "SL:" + args.GetString(0);
    // Any second argument stops the loop by destroying the first child of the runner with that
    // name. Starting the same name twice adds two children.
    if (args.GetNumArgs() > 1)
    {
        if (CNode* loop = runner->FindChildByName(name))
            loop->Destroy();
        return nullptr;
    }
    // The loop is named "SL:" plus the sound name so that a later stop line can find it.
    if (CNode* loop = ActionAudio().CreateLoopingSound(args.GetString(0), 1.0f))
    {
        loop->m_Name = name;
        runner->AddChild(loop);
    }
    return nullptr;
}

LogicAction* CreateSoundRand(const char* text)
{
    ArgsParser args(text);
    if (!CheckArgs(args, 1, "SoundRand", "name, name, ..."))
        return nullptr;
    // r in [0, 1): the last name is as likely as the first.
    const double r = GRand ? double(GRand->RandomInt()) / 4294967296.0 : double(std::rand()) / (double(RAND_MAX) + 1.0);
    // r is below 1, so r times (count - 1) rounds to at most count - 1 and the index stays in
    // range. With three names, r below 0.25 picks the first and r from 0.75 picks the last.
    const unsigned index = unsigned(std::lround(r * double(args.GetNumArgs() - 1)));
    ActionAudio().PlaySound(args.GetString(index), -1.0f);
    return nullptr;
}

LogicAction* CreateMusic(const char* text)
{
    ArgsParser args(text);
    if (!CheckArgs(args, 1, "Music", "name [, loop]"))
        return nullptr;
    // Music loops unless the second argument is false.
    ActionAudio().PlayMusic(args.GetString(0), args.GetOptionalBool(1, true));
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Physics bodies

CNode* Body(ArgsParser& args, unsigned minArgs, const char* action, const char* usage)
{
    // Same checks as MotionSprite, but for physics bodies.
    CNode* node = args.GetNode(0);
    if (!CheckArgs(args, minArgs, action, usage) || !node)
        return nullptr;
    if (!ActionPhysics().IsBody(node))
    {
        LogAction(action, "node '%s' is no physics body", node->m_Name.c_str());
        return nullptr;
    }
    return node;
}

LogicAction* CreateDestroyBody(const char* text)
{
    ArgsParser args(text);
    if (CNode* node = Body(args, 1, "DestroyBody", "node"))
        ActionPhysics().DestroyBody(node);
    return nullptr;
}

LogicAction* CreateVelocity(const char* text)
{
    ArgsParser args(text);
    const Vector2 velocity(args.GetFloat(1), args.GetFloat(2));
    if (CNode* node = Body(args, 3, "Velocity", "node, vx, vy"))
        ActionPhysics().SetLinearVelocity(node, velocity);
    return nullptr;
}

LogicAction* CreateSetBodyType(const char* text)
{
    ArgsParser args(text);
    const int type = args.GetInt(1);
    if (CNode* node = Body(args, 2, "SetBodyType", "node, type"))
    {
        // Only 0, 1 and 2 are passed on; any other value is logged and ignored.
        if (type < 0 || type > 2)
            LogAction("SetBodyType", "no body type %d (0 dynamic, 1 static, 2 kinematic)", type);
        else
            ActionPhysics().SetBodyType(node, type);
    }
    return nullptr;
}
} // namespace

void RegisterFlowActions()
{
    CppActionManager::RegisterAction("Wait", &CreateWait);
    CppActionManager::RegisterAction("WaitForActions", &CreateWaitForActions);
    CppActionManager::RegisterAction("Label", &CreateLabel);
    CppActionManager::RegisterAction("GoTo", &CreateGoTo);
    CppActionManager::RegisterAction("Msg", &CreateMsg);
    CppActionManager::RegisterAction("Event", &CreateEvent);
    CppActionManager::RegisterAction("Destroy", &CreateDestroy);
    CppActionManager::RegisterAction("Show", &CreateShow);
    CppActionManager::RegisterAction("State", &CreateState);
    CppActionManager::RegisterAction("Template", &CreateTemplate);
    CppActionManager::RegisterAction("SetTexture", &CreateSetTexture);
    CppActionManager::RegisterAction("SetAnim", &CreateSetAnim);
    CppActionManager::RegisterAction("SetAnimIfIdle", &CreateSetAnimIfIdle);
    CppActionManager::RegisterAction("SetAnimSpeed", &CreateSetAnimSpeed);
    CppActionManager::RegisterAction("SetAnimDef", &CreateSetAnimDef);
    CppActionManager::RegisterAction("SetText", &CreateSetText);
    CppActionManager::RegisterAction("Sound", &CreateSound);
    CppActionManager::RegisterAction("SoundLoop", &CreateSoundLoop);
    CppActionManager::RegisterAction("SoundRand", &CreateSoundRand);
    CppActionManager::RegisterAction("Music", &CreateMusic);
    CppActionManager::RegisterAction("DestroyBody", &CreateDestroyBody);
    CppActionManager::RegisterAction("Velocity", &CreateVelocity);
    CppActionManager::RegisterAction("SetBodyType", &CreateSetBodyType);
}

void RegisterEngineActions()
{
    RegisterNodeActions();
    RegisterFlowActions();
}
