#pragma once
#include "scene/Node.h"

#include <string>

class CSubSceneNode;

// The illustrated story (scene "story_main"): plays the story's picture scenes one after another as the
// sub-scene "StoryScene" under a fading cover, each told by the "STORY" script of its "Director" node,
// and then hands over to play or back to the menu. The opening part runs scenes 1 to 3 and ends in
// "StartPlaying"; the closing part (game data story part 4) runs scene 4 and ends in "OnBackToMenu".
// "OnStoryNext" (the "NextBtn") skips a scene, Esc leaves for the menu. Main thread only.
class CGOStory : public CNode
{
    VESK_DECLARE_CLASS(CGOStory, CNode)
public:
    static constexpr int FirstScene = 1;
    static constexpr int LastOpeningScene = 3;
    static constexpr int EndingScene = 4;
    static constexpr float NextCooldown = 0.1f;
    // Where the story hands over: the level menu after the opening, the main menu after the ending.
    static constexpr const char* PlayScene = "menu_levels";
    static constexpr const char* MenuScene = "menu_main_pc";

    CGOStory();
    void InitClass(CPropertyBuilder& builder);

    // "story_scene01" ... for 1 ...
    static std::string SceneName(int index);

    void OnInitialize() override;
    void OnPlay() override;
    void OnTick(float dt) override;
    void OnRelease() override;
    void OnGlobalMessage(const std::string& message, unsigned int value) override;

    int GetSceneIndex() const { return m_SceneIndex; }
    // The scene the story asked the world to change to, empty while it is still telling.
    const std::string& GetLeavingFor() const { return m_LeavingFor; }

private:
    int LastScene() const { return m_Part == EndingScene ? EndingScene : LastOpeningScene; }
    CNode* FindTopNode(const char* name) const;
    void LoadScene(int index);
    void CoverThen(const std::string& message);
    void Skip();
    void Leave(const char* scene);

    CNode* m_Cover = nullptr;
    CNode* m_Text = nullptr;
    CSubSceneNode* m_Scene = nullptr;
    int m_Part = 1;
    int m_SceneIndex = 0;
    float m_NextCooldown = 0.0f;
    bool m_Changing = false; // the cover is closing over a scene
    bool m_ScriptPending = false;
    std::string m_LeavingFor;
};
