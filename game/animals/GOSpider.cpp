/*
 * Runs the spider of the final bonus level, which starts with 8 energy. Each physics contact that
 * begins reaches Hit and costs one point, and the sibling "Energy" text shows one "+" per point
 * left. The last hit sends "KillSpider" and "BonusLevelFinished" as global messages, which
 * OnGlobalMessage turns into Fall and ShowResult. It also destroys the hanging joint, finishes
 * gameplay and marks the spider defeated in the game data. OnPlay wires the "Again" and
 * "Final.Next" buttons, which lock input, bounce and then send their message.
 */
#include "game/animals/GOSpider.h"

#include "core/Check.h"
#include "drawables/MotionSpriteNode.h"
#include "game/app/GameSetup.h"
#include "game/progress/GameData.h"
#include "game/web/WebControllerGame.h"
#include "game/web/WebScoring.h"
#include "gui/TextNode.h"
#include "logic/ActionManager.h"
#include "logic/ActionNode.h"
#include "logic/ActionTargets.h"
#include "physics/PhysicsBody2DNode.h"
#include "scene/Game.h"
#include "scene/Input.h"
#include "scene/WorldServices.h"

VESK_IMPLEMENT_CLASS(CGOSpider, CClass::CF_Placeable)

namespace
{
// Seconds input stays locked after a button press.
constexpr float ButtonCooldown = 0.5f;
constexpr float ButtonPlum = 0.05f;
// Seconds of every fade in and out.
constexpr float FadeTime = 0.5f;
// Units the energy text moves down on wide screens.
constexpr float WideScreenEnergyDrop = 0.5f;
const char* const WonText = "CONGRATULATIONS!|Mission Complete!";
const char* const LostText = "Mission Failed!";

CGOWebControllerGame* Controller()
{
    // Null outside a level run by the game controller.
    return Cast<CGOWebControllerGame>(CGOWebController::GetCurrent());
}

void FadeIn(CNode* node)
{
    // Without an action manager the node simply appears at once.
    if (node && GActionManager)
        GActionManager->FX_Fade(node, 0.0f, 1.0f, FadeTime, nullptr);
    else if (node)
        node->Show(true);
}
} // namespace

CGOSpider::CGOSpider()
{
    SetFlag(NF_Tickable);
}

CNode* CGOSpider::Sibling(const std::string& path) const
{
    // Paths are resolved below the parent; without a parent every lookup fails.
    return GetParent() ? GetParent()->FindChildByPath(path) : nullptr;
}

std::string CGOSpider::EnergyText(unsigned char energy)
{
    // For example 3 gives "+++", and 0 gives an empty string.
    return std::string(energy, '+');
}

// ---------------------------------------------------------------------------------------------------
// Play

void CGOSpider::OnPlay()
{
    ActionAudio().PlayMusic("wizard", true);
    if (GGameData)
        GGameData->m_SpiderDefeated = false;
    ConnectButton("Again.Input", &CGOSpider::OnAgain);
    ConnectButton("Final.Next.Input", &CGOSpider::OnNext);

    m_EnergyText = Cast<CTextNode>(Sibling("Energy"));
    if (m_EnergyText)
        m_EnergyText->SetText(EnergyText(m_Energy));
    else
        VeskLog(LOG_General, "Spider '%s': no text node \"Energy\" beside it; the energy is not shown", GetName().c_str());
    // The body must be the very first child; otherwise the spider cannot be hit.
    m_Body = Cast<CPhysicsBody2DNode>(GetChildren());
    m_Sprite = m_Body ? static_cast<CMotionSpriteNode*>(m_Body->FindChildByClass(CMotionSpriteNode::GetStaticClass(), true))
                      : nullptr;
    if (m_Body && !m_Body->m_Shapes.empty())
    {
        // Hanging from its joint, it stays put when food hits it.
        m_Body->SetBodyType(PBT_Kinematic);
        // Only shape 0 is made to collide.
        m_Body->EnableCollisionForShape(0, true);
        m_Body->GetCollisionListener()->Connect(this, &CGOSpider::OnContact);
    }
    else
        VeskLog(LOG_General, "Spider '%s' has no physics body with a shape as its first child; it cannot be hit",
                GetName().c_str());

    const Vector2 resolution = SystemServices().GetDeviceResolution();
    if (m_EnergyText && m_EnergyText->GetTransform() &&
        CGameSetup::ClassifyDevice(resolution.x, resolution.y, 0.0f).wideScreen)
        m_EnergyText->GetTransform()->Move(Vector3(0.0f, -WideScreenEnergyDrop, 0.0f));

    // Hidden until ShowResult fades them in.
    for (const char* name : {"FinalText", "Final", "Again"})
        if (CNode* node = Sibling(name))
            node->Show(false);
}

void CGOSpider::OnRelease()
{
    m_Body = nullptr;
    m_Sprite = nullptr;
    m_EnergyText = nullptr;
    CNode::OnRelease();
}

void CGOSpider::ConnectButton(const std::string& inputPath, void (CGOSpider::*handler)(CNode*, unsigned char, void*))
{
    if (CNode* input = Sibling(inputPath))
        input->GetEventListener(NE_Click)->Connect(this, handler);
    else
        VeskLog(LOG_General, "Spider '%s': no button input \"%s\" beside it", GetName().c_str(), inputPath.c_str());
}

void CGOSpider::OnAgain(CNode* input, unsigned char event, void* payload)
{
    PressButton(input, "RestartLevel");
}

void CGOSpider::OnNext(CNode* input, unsigned char event, void* payload)
{
    PressButton(input, "BonusLevelFinished_2");
}

void CGOSpider::PressButton(CNode* input, const std::string& message)
{
    if (GInput)
        GInput->LockInput(ButtonCooldown);
    ActionAudio().PlaySound("select", -1.0f);
    // The input area's parent, the visible button, is what bounces.
    CNode* button = input && input->GetParent() ? input->GetParent() : input;
    CActionNode* runner = GActionManager ? GActionManager->FX_Plum(button, ButtonPlum) : nullptr;
    // The message travels as a "Msg:" action, for example "Msg:RestartLevel", on the bounce's
    // action node; without one it is sent at once.
    if (runner)
        runner->AddAction("Msg:" + message);
    else if (GGame)
        GGame->SendGlobalMessage(message, 0);
}

// ---------------------------------------------------------------------------------------------------
// Hits

void CGOSpider::OnContact(bool begin, b2Contact* contact)
{
    // Contacts that end are ignored, so one touch costs one point.
    if (begin)
        Hit();
}

void CGOSpider::Hit()
{
    CGOWebControllerGame* controller = Controller();
    // With energy 0 the count can never drop below zero, and hits after the level's end are
    // ignored.
    if ((controller && controller->IsFinished()) || m_Energy == 0)
        return;
    if (m_Sprite)
    {
        m_Sprite->SetAnimation("hit", 0);
        // The hit plays once; then the hurt idle follows.
        m_Sprite->QueueAnimation("idle_bad");
    }
    ActionAudio().PlaySound("hurt", -1.0f);
    --m_Energy;
    if (m_EnergyText)
        m_EnergyText->SetText(EnergyText(m_Energy));
    // Starting from 8, the eighth hit gets past here.
    if (m_Energy > 0)
        return;
    ActionAudio().PlayMusic("welldone", false);
    if (GGame)
    {
        GGame->SendGlobalMessage("KillSpider", 0);
        GGame->SendGlobalMessage("BonusLevelFinished", 0);
    }
    if (m_Body)
        if (CNode* joint = m_Body->FindChildByName("Joint"))
            joint->Destroy();
    ActionAudio().PlaySound("yeah", -1.0f);
    ActionAudio().PlaySound("applause", -1.0f);
    if (controller)
        controller->FinishGameplay();
    if (GGameData)
        GGameData->m_SpiderDefeated = true;
}

// ---------------------------------------------------------------------------------------------------
// The end

void CGOSpider::OnGlobalMessage(const std::string& message, unsigned int value)
{
    if (message == "KillSpider")
        Fall();
    else if (message == "BonusLevelFinished")
        ShowResult();
}

void CGOSpider::Fall()
{
    auto* body = Cast<CPhysicsBody2DNode>(FindChildByName("Body"));
    if (!body)
        return;
    // Free of its joint and solid to nothing, it drops out of the level.
    body->SetBodyType(PBT_Dynamic);
    if (!body->m_Shapes.empty())
        body->SetSensorForShape(0, true);
    // Awards 10000 points, shown a little above the spider.
    AwardWebPoints(DefeatPoints, 9, Vector3(0.0f, 0.85f, 0.0f), nullptr);
}

void CGOSpider::ShowResult()
{
    // The food launcher fades out, and its first shape stops colliding.
    if (CNode* loader = Sibling("FoodLoader"))
    {
        if (GActionManager)
            GActionManager->FX_Fade(loader, 1.0f, 0.0f, FadeTime, nullptr);
        auto* body = static_cast<CPhysicsBody2DNode*>(loader->FindChildByClass(CPhysicsBody2DNode::GetStaticClass(), false));
        if (body && !body->m_Shapes.empty())
            body->SetSensorForShape(0, true);
    }
    CNode* text = Sibling("FinalText");
    FadeIn(text);
    FadeIn(Sibling("Again"));
    const bool defeated = GGameData && GGameData->m_SpiderDefeated;
    if (auto* label = Cast<CTextNode>(text))
        label->SetText(defeated ? WonText : LostText);
    // A lost fight shows only the text and the "Again" button.
    if (!defeated)
        return;
    FadeIn(Sibling("Final"));
    if (CNode* wellDone = Sibling("Final.WellDone"))
    {
        // From its first frame: selecting another animation first makes the same name start over.
        const std::string animation = ActionSprites().GetAnimation(wellDone);
        ActionSprites().SetAnimation(wellDone, std::string(), 0);
        ActionSprites().SetAnimation(wellDone, animation, 0);
    }
}
