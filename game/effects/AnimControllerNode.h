#pragma once
#include "game/effects/ACAnimationSet.h"
#include "scene/Node.h"

#include <string>
#include <vector>

class CMotionSpriteNode;

// Chooses what its parent motion sprite plays next: each time an animation ends (node event 4) an
// entry of the first set of "AnimSets" is drawn by weight ("Probability") and played for its "Loops".
// Only "idle" may follow itself: a drawn animation that just ended gives way to one loop of "idle".
// Attaches when the game starts playing. Main thread only.
class CAnimControllerNode : public CNode
{
    VESK_DECLARE_CLASS(CAnimControllerNode, CNode)
public:
    static constexpr const char* IdleAnimation = "idle";

    void InitClass(CPropertyBuilder& builder);
    void OnPlay() override;
    void OnRelease() override;

    // The entry that weight draw r (0..1) selects: with P the sum of the weights, e = round(r x (P - 1)) + 1
    // falls in one entry's cumulative range. -1 when every weight is 0.
    static int PickEntry(const std::vector<ACAnimation>& entries, float r);
    // What follows `finished`, drawn with r; sets the loops that the choice plays.
    std::string ChooseNext(const std::string& finished, float r, unsigned& loops) const;

    CMotionSpriteNode* GetSprite() const { return m_Sprite; }
    const std::string& GetCurrent() const { return m_Current; }

    // --- Reflected ---
    std::vector<ACAnimationSet> m_AnimSets;

private:
    void OnSpriteEvent(CNode* node, unsigned char event, void* payload);
    void Play(const std::string& name, unsigned loops, const CName& sound);
    const ACAnimationSet* CurrentSet() const;

    CMotionSpriteNode* m_Sprite = nullptr;
    std::string m_Current;
    unsigned m_LoopsLeft = 0;
};
