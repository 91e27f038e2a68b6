/*
 * Catches a thrown copy and becomes a loaded piece of the same kind. It owns a clone of the copy
 * in m_Captured, and Clone hands out copies of it, so throwing from the sucker launches the caught
 * piece. TurnIntoKnot empties it and tags the thrown copy as coming from a sucker. Undo keeps a
 * separate owned clone in m_UndoCaptured, and Drop releases each clone.
 */
#include "game/devices/WebObjectSucker.h"

#include "drawables/MotionBlurNode.h"
#include "drawables/MotionSpriteNode.h"
#include "drawables/SpriteNode.h"
#include "game/devices/DeviceSupport_internal.h"
#include "game/progress/GameData.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"

VESK_IMPLEMENT_CLASS(CGOWebObjectSucker, CClass::CF_Placeable)

namespace
{
constexpr short CapturedLayer = 3;
constexpr unsigned char LoadedFlags = WBF_IsDraggable | WBF_IsThrowable | WBF_IsMergeable;
}

void CGOWebObjectSucker::OnInitialize()
{
    CGOWebObject::OnInitialize();
    // An empty sucker can only be dragged.
    m_WBFlags = WBF_IsDraggable;
    if (CSpriteNode* sprite = GetSprite())
        sprite->Show(false);
    if (CMotionSpriteNode* motion = Devices::FindMotionSprite(this))
        motion->RandomizeCurrFrame();
}

void CGOWebObjectSucker::OnRelease()
{
    // Both owned clones are released here, or they would outlive the sucker.
    Drop(m_Captured);
    Drop(m_UndoCaptured);
    CGOWebObject::OnRelease();
}

// The pointer is taken by reference, so the caller's member is nulled after release.
void CGOWebObjectSucker::Drop(CGOWebObject*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

CGOWebObject* CGOWebObjectSucker::Copy(CGOWebObject* object)
{
    // The qualified call skips this class's Clone override, so copying a piece never swaps in that
    // piece's captured content.
    return object ? object->CGOWebObject::Clone() : nullptr;
}

void CGOWebObjectSucker::ShowLoaded()
{
    if (CSpriteNode* sprite = GetSprite())
        sprite->Show(m_Loaded);
    if (CMotionSpriteNode* motion = Devices::FindMotionSprite(this))
        motion->m_AnimSpeed = m_Loaded ? LoadedAnimSpeed : 1.0f;
}

bool CGOWebObjectSucker::OnHitByThrown(CGOWebObject* thrown)
{
    if (!thrown)
        return false;
    if (m_Loaded)
    {
        if (GGameData)
            GGameData->m_Counters.m_ScoringSuppressed = false;
        // A loaded sucker merges a copy of its own kind into itself; any other kind is destroyed.
        if (thrown->m_Kind == m_Kind)
        {
            if (GGameData)
                GGameData->m_MergedDuringThrow = true;
            Merge(thrown);
            ActionAudio().PlaySound("plup", -1.0f);
            thrown->Remove(RE_None, nullptr);
        }
        else
            thrown->Remove(RE_Puff, nullptr);
        return true;
    }
    // After a throw from this sucker, copies are ignored for RecatchDelay, so the copy just thrown
    // is not caught straight back.
    if (Devices::GameTime() - m_ThrownTime < RecatchDelay)
        return false;
    if (GGameData)
    {
        if (thrown->HasWBFlag(WBF_FromSucker))
            GGameData->m_Counters.m_ScoringSuppressed = true;
        GGameData->m_MergedDuringThrow = true;
    }
    Drop(m_Captured);
    // m_Captured is the clone, since the thrown copy itself is removed below.
    m_Captured = Copy(thrown);
    m_WBFlags = LoadedFlags;
    m_Loaded = true;
    m_Kind = thrown->m_Kind;
    SetAmount(thrown->GetAmount());
    if (CSpriteNode* sprite = GetSprite())
    {
        if (CSpriteNode* source = thrown->GetSprite())
            sprite->m_Size = source->m_Size;
        if (CTransform* transform = sprite->GetTransform())
            transform->SetRotation(Vector3());
        sprite->SetLayer(CapturedLayer);
    }
    ShowLoaded();
    ActionAudio().PlaySound("suck", 0.25f);
    // The copy goes without an effect, since its clone now lives in the sucker.
    thrown->Remove(RE_None, nullptr);
    return true;
}

CGOWebObject* CGOWebObjectSucker::Clone()
{
    if (!m_Captured)
        return CGOWebObject::Clone();
    CGOWebObject* copy = Copy(m_Captured);
    if (!copy)
        return nullptr;
    // The captured copy flew with a blur; the next flight adds its own.
    if (CSpriteNode* sprite = copy->GetSprite())
        while (CNode* blur = sprite->FindChildByClass(CMotionBlurNode::GetStaticClass(), false))
        {
            sprite->RemoveChild(blur);
            blur->Release();
        }
    return copy;
}

void CGOWebObjectSucker::TurnIntoKnot(CGOWebObject* thrownCopy)
{
    // The throw time is kept for the recatch check in OnHitByThrown.
    m_ThrownTime = Devices::GameTime();
    m_Loaded = false;
    Drop(m_Captured);
    m_WBFlags = WBF_IsDraggable;
    SetAmount(0);
    ShowLoaded();
    if (thrownCopy)
        thrownCopy->SetWBFlags(thrownCopy->GetWBFlags() | WBF_FromSucker);
}

void CGOWebObjectSucker::StoreUndoState()
{
    CGOWebObject::StoreUndoState();
    Drop(m_UndoCaptured);
    // A separate clone, so releasing m_Captured later does not touch the snapshot.
    m_UndoCaptured = Copy(m_Captured);
    m_UndoLoaded = m_Loaded;
}

void CGOWebObjectSucker::RestoreUndoState()
{
    Drop(m_Captured);
    // Each restore makes a fresh copy, so the same snapshot can be restored more than once.
    m_Captured = Copy(m_UndoCaptured);
    m_Loaded = m_UndoLoaded;
    CGOWebObject::RestoreUndoState();
    // The base shows the sprite; an empty sucker keeps it hidden.
    ShowLoaded();
}
