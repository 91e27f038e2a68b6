/*
 * OnPlay builds one intro queue: a short wait, the logo music, the logo shown and slowly grown,
 * the cover faded in, and then a LoadMenu message, which OnGlobalMessage turns into the change to
 * the "menu" scene. Skip, reached by the skip area or Esc, stops that intro and queues a
 * 0.5-second cover fade that ends in the same message, or changes the scene at once when there is
 * no cover. m_Leaving lets the skip happen only once.
 */
#include "game/menus/GOGameStart.h"

#include "drawables/MotionSpriteNode.h"
#include "game/menus/MenuButtons.h"
#include "logic/ActionManager.h"
#include "scene/World.h"

VESK_IMPLEMENT_CLASS(CGOGameStart, CClass::CF_Placeable)

CGOGameStart::CGOGameStart() = default;

void CGOGameStart::OnPlay()
{
    m_Leaving = false;
    if (!GWorld || !GActionManager)
        return;
    m_SkipInput = CMenuButtons::FindInput(GWorld->GetRootNode(), "Skip");
    // Pressing the skip area calls OnSkipInput, which calls Skip.
    if (m_SkipInput)
        m_SkipInput->GetEventListener(NE_Press)->Connect(this, &CGOGameStart::OnSkipInput);
    CNode* logo = GWorld->FindNodeByName("Logo");
    CNode* cover = GWorld->FindNodeByName("Cover");
    if (auto* motion = Cast<CMotionSpriteNode>(logo))
    {
        motion->SetAnimation("idle", 0);
        motion->SetAnimation("start", 1);
    }
    if (cover)
    {
        cover->Show(true);
        // The cover is made visible but fully transparent, so the fade can bring it in over the
        // logo.
        cover->SetTransparency(0.0f);
    }
    if (logo)
        logo->Show(false);
    // "-1" is used only as the fallback text; logo and cover lines are added only when that node
    // exists.
    const std::string l = logo ? CppActionManager::Handle(logo) : std::string("-1");
    const std::string c = cover ? CppActionManager::Handle(cover) : l;
    std::vector<std::string> lines = {"Wait:0.1", "Music:logo,false"};
    if (logo)
        lines.insert(lines.end(), {"Show:" + l + ",1", "SetAnimSpeed:" + l + ",1", "Wait:1.5",
                                   "Scale:" + l + ",1,1.075,5.3", "Wait:3.75"});
    if (cover)
        lines.insert(lines.end(), {"Fade:" + c + ",0,1,2.5", "WaitForActions"});
    lines.push_back("Msg:LoadMenu");
    GActionManager->AddQueue(lines, this, nullptr);
}

void CGOGameStart::OnRelease()
{
    // The skip area belongs to the same scene and goes with it (its signal with it): nothing to undo.
    m_SkipInput = nullptr;
    CNode::OnRelease();
}

void CGOGameStart::OnSkipInput(CNode* input, unsigned char event, void* payload)
{
    Skip();
}

void CGOGameStart::Skip()
{
    if (m_Leaving)
        return;
    m_Leaving = true;
    // Removes this node's actions before queuing again; the intro queue was added with this node
    // as owner, while the new queue is owned by the cover.
    RemoveActions();
    CNode* cover = GWorld ? GWorld->FindNodeByName("Cover") : nullptr;
    if (!cover || !GActionManager)
    {
        // Without a cover or an action manager there is nothing to fade, so the scene changes at
        // once.
        if (GWorld)
            GWorld->ChangeScene("menu", true);
        return;
    }
    const std::string c = CppActionManager::Handle(cover);
    GActionManager->AddQueue({"Fade:" + c + ",-1,1,0.5", "WaitForActions", "Msg:LoadMenu"}, cover, nullptr);
}

void CGOGameStart::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "LoadMenu" && GWorld)
        GWorld->ChangeScene("menu", true);
    else if (message == "OnEscKey")
        Skip();
}
