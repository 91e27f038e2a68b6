#pragma once
#include "game/menus/MenuButtons.h"
#include "scene/Node.h"

#include <string>
#include <vector>

class CCoverFlowNode;

// The level selection (scene "menu_levels"): a carousel of the packs ("CoverFlowPacks", items from
// "levelpack_tml") over a carousel of every level ("CoverFlow", items from "level_tml" and "bonus_tml"
// with their number, lock, stars or day's record), and the body of the centred level: its thumbnail
// "levels/<name>" (a neutral picture while none is built), lock, score and play button. Locked levels
// answer "error"; a level can be skipped while skip chances last; the beams button switches the aim
// help. The first visit shows where to click. Main thread only.
class CGOMenuLevels : public CNode
{
    VESK_DECLARE_CLASS(CGOMenuLevels, CNode)
public:
    static constexpr const char* ThumbnailPlaceholder = "level_thumb_none";

    CGOMenuLevels();
    void InitClass(CPropertyBuilder& builder) {}

    void OnPlay() override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    int GetSelectedLevel() const;
    // Centres level `index` (and its pack) and refreshes the body.
    void SelectLevel(int index, bool glide);
    // Plays the centred level, or "error" while it is locked.
    void PlaySelected();
    // The texture a level's thumbnail shows: "levels/<name>" when it exists, else the placeholder.
    static std::string ThumbnailTexture(const std::string& levelName);
    // Refreshes the lock, stars and record of one item (all items for -1).
    void UpdateItems(int index = -1);

private:
    CNode* Part(const std::string& path) const;
    void SetText(const std::string& path, const std::string& text);
    void BuildItems();
    void UpdateItem(int index);
    void UpdateBody();
    void UpdateAimBack();
    void UpdateSkipCounter();
    void ShowSkipBox(bool on);
    void ConfirmSkip();
    void ShowTutorial();
    void HideTutorialHands();
    void OnLevelsEvent(CNode* node, unsigned char event, void* payload);
    void OnPacksEvent(CNode* node, unsigned char event, void* payload);

    CMenuButtons m_Buttons;
    CCoverFlowNode* m_Levels = nullptr;
    CCoverFlowNode* m_Packs = nullptr;
    std::vector<CNode*> m_LevelItems;
    int m_ShownLevel = -1;
    bool m_Starting = false;
};
