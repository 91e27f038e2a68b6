#pragma once
#include "scene/Node.h"

// The in-level options (scene "gameplay_options", opened over a level by the gameplay): the level's
// panel stands still while they are open. They close by "ResumeGame" or Esc (the gameplay removes the
// scene), or by restarting or leaving the level; the pause ends once, whichever comes first.
class CGOGameplayOptions : public CNode
{
    VESK_DECLARE_CLASS(CGOGameplayOptions, CNode)
public:
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    bool IsPausing() const { return m_Pausing; }

private:
    void Resume();

    bool m_Pausing = false;
};
