/*
 * Drives a parent motion sprite's animation choice from the sprite's own animation-finished
 * events. OnPlay attaches to the parent sprite and connects OnSpriteEvent. Each finish either
 * counts off one loop of the current choice or asks ChooseNext for a new one. ChooseNext uses
 * PickEntry for a weighted draw from the first set. Play then starts the result on the sprite and
 * plays its sound. OnRelease disconnects while the sprite is still the parent.
 */
#include "game/effects/AnimControllerNode.h"

#include "core/Check.h"
#include "core/RandomGenerator.h"
#include "drawables/MotionSpriteNode.h"
#include "logic/ActionTargets.h"

#include <algorithm>
#include <cmath>

VESK_IMPLEMENT_CLASS(CAnimControllerNode, CClass::CF_Placeable)

void CAnimControllerNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, AnimSets, IProperty::PF_Editable);
}

const ACAnimationSet* CAnimControllerNode::CurrentSet() const
{
    // Only the first set is ever used; with no sets the result is null and idle plays.
    return m_AnimSets.empty() ? nullptr : &m_AnimSets.front();
}

void CAnimControllerNode::OnPlay()
{
    CNode::OnPlay();
    // Already attached: returning here keeps a second OnPlay from connecting the handler twice.
    if (m_Sprite)
        return;
    m_Sprite = Cast<CMotionSpriteNode>(GetParent());
    if (!m_Sprite)
    {
        VeskLog(LOG_General, "CAnimControllerNode '%s': the parent is no motion sprite; nothing to control",
                m_Name.c_str());
        return;
    }
    m_Sprite->GetEventListener(NE_AnimationFinished)->Connect(this, &CAnimControllerNode::OnSpriteEvent);
    m_Current = m_Sprite->m_Animation;
    // Zero loops left means the first finish of the sprite's starting animation draws a new
    // choice.
    m_LoopsLeft = 0;
}

void CAnimControllerNode::OnRelease()
{
    // A parent being released has cut our link already and takes its signals with it.
    if (m_Sprite && GetParent() == m_Sprite)
        m_Sprite->GetEventListener(NE_AnimationFinished)->Disconnect(this, &CAnimControllerNode::OnSpriteEvent);
    m_Sprite = nullptr;
    CNode::OnRelease();
}

// For weights {1, 3}, total is 4. r = 0 gives e = 1, which is entry 0. r = 0.5 gives lround(1.5) =
// 2 and e = 3, which is past upper 1 and within upper 4, so entry 1. Entries with weight 0 never
// match, since upper does not grow for them.
int CAnimControllerNode::PickEntry(const std::vector<ACAnimation>& entries, float r)
{
    unsigned total = 0;
    for (const ACAnimation& entry : entries)
        total += entry.m_Probability;
    if (total == 0)
        return -1;
    // NaN or infinite draws count as 0, and others are clamped into 0..1, so e stays between 1 and
    // total.
    r = std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f;
    const unsigned e = unsigned(std::lround(r * float(total - 1))) + 1;
    unsigned upper = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        upper += entries[i].m_Probability;
        if (e <= upper)
            return int(i);
    }
    return int(entries.size()) - 1;
}

std::string CAnimControllerNode::ChooseNext(const std::string& finished, float r, unsigned& loops) const
{
    // Idle, or no pick, plays one loop.
    loops = 1;
    const ACAnimationSet* set = CurrentSet();
    const int pick = set ? PickEntry(set->m_Animations, r) : -1;
    if (pick < 0)
        return IdleAnimation;
    const ACAnimation& entry = set->m_Animations[size_t(pick)];
    const std::string drawn = entry.m_Animation.c_str();
    // A drawn animation plays unless it is the one that just ended. For example, "wave" ending and
    // "wave" drawn again gives one loop of idle, while idle ending lets anything follow.
    if (finished == IdleAnimation || drawn != finished)
    {
        loops = entry.m_Loops > 0 ? entry.m_Loops : 1;
        return drawn;
    }
    return IdleAnimation;
}

void CAnimControllerNode::OnSpriteEvent(CNode* node, unsigned char event, void* payload)
{
    // Ignores other events, other nodes, events without a name and a node about to be destroyed.
    if (event != NE_AnimationFinished || node != m_Sprite || !payload || IsMarkedToDestroy())
        return;
    const std::string finished = *static_cast<const std::string*>(payload);
    // The sprite loops endlessly; the loops of a choice are counted here.
    if (finished == m_Current && m_LoopsLeft > 1)
    {
        --m_LoopsLeft;
        return;
    }
    // With Loops 3, the first two finishes only count down (3 to 2, 2 to 1) and the third draws
    // anew.
    unsigned loops = 1;
    // Without a random generator the draw is 0, which always selects the first entry with a
    // nonzero weight.
    const std::string next = ChooseNext(finished, GRand ? GRand->RandomFloat() : 0.0f, loops);
    CName sound;
    // The sound comes from the first entry with the chosen name, which may not be the drawn entry
    // when names repeat.
    if (const ACAnimationSet* set = CurrentSet(); set && next != IdleAnimation)
        for (const ACAnimation& entry : set->m_Animations)
            if (next == entry.m_Animation.c_str())
            {
                sound = entry.m_Sound;
                break;
            }
    Play(next, loops, sound);
}

void CAnimControllerNode::Play(const std::string& name, unsigned loops, const CName& sound)
{
    m_Current = name;
    m_LoopsLeft = loops;
    m_Sprite->SetAnimation(name, 0);
    // An empty sound name plays nothing.
    if (sound)
        ActionAudio().PlaySound(sound.c_str(), 1.0f);
}
