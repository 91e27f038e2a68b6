/*
 * Drives the built menu scenes frame by frame for tests. SetUp starts the built "menu_pc" data and
 * installs the recorder as the action audio and text sink and the scene-name service; TearDown
 * stops the data and uninstalls all three. Load, Click, Drag, Type, Key and Send each push a
 * scene, event or message and then advance time through Tick, which runs fixed MenuStep frames.
 * SceneName and Find read the global world on each call, and TextOf joins Find with the recorder's
 * texts keyed by node.
 */
#include "tests/game/menus/MenuTestScene.h"

#include "files/FileManager.h"
#include "game/app/GameSetup.h"
#include "render/RenderRegistration.h"
#include "scene/Input.h"
#include "scene/World.h"
#include "tests/support/SceneBuilders.h"

#include <filesystem>

bool CMenuRecorder::SetText(CNode* node, const std::string& text)
{
    // Only the latest text per node is kept: a second call for the same node overwrites the first.
    m_Texts[node] = text;
    return true;
}

int CMenuRecorder::Count(const std::string& name) const
{
    int count = 0;
    // The bool adds 0 or 1, so sounds {"click", "tap", "click"} give 2 for "click".
    for (const std::string& sound : m_Sounds)
        count += sound == name;
    return count;
}

std::string CMenuSystemServices::GetSceneName(const std::string& name)
{
    // The first matching pair wins, and a name with no remap comes back unchanged.
    for (const auto& [from, to] : CGameSetup::DesktopSceneRemaps())
        if (name == from)
            return to;
    return name;
}

void MenuTest::SetUp()
{
    if (!StartBuiltData("menu_pc", true))
        GTEST_SKIP() << "the menu scenes are not built";
    InstallActionAudio(&m_Recorder);
    InstallActionText(&m_Recorder);
    InstallSystemServices(&m_System);
    GWorld->CacheTemplates();
    m_Game->m_Playing = true;
}

void MenuTest::TearDown()
{
    StopBuiltData();
    InstallActionAudio(nullptr);
    InstallActionText(nullptr);
    InstallSystemServices(nullptr);
}

void MenuTest::Load(const std::string& scene)
{
    GWorld->Load(scene);
    GWorld->InitializeNodes();
    m_Game->OnPlay(false);
    // Tick(0.1f) runs six frames, so the loaded scene's first updates have happened before the
    // test looks.
    Tick(0.1f);
}

void MenuTest::Tick(float seconds)
{
    // The half-step margin keeps float drift from adding a frame: Tick(0.1f) stops after t =
    // 0.0833 (six frames), and Tick(MenuStep) runs exactly one. Any time under half a step runs
    // none.
    for (float t = 0.0f; t < seconds - MenuStep / 2.0f; t += MenuStep)
        RunFrame(*m_Game, MenuStep, m_Input.get());
}

bool MenuTest::ReachScene(const std::string& scene, float limit)
{
    // The check comes before each frame, so a scene already shown returns at once. An empty
    // pending name means no further change is still queued. The default 10 s limit is about 600
    // frames.
    for (float t = 0.0f; t < limit; t += MenuStep)
    {
        if (SceneName() == scene && GWorld->GetPendingSceneName().empty())
        {
            Tick(0.2f); // the new scene's first ticks
            return true;
        }
        RunFrame(*m_Game, MenuStep, m_Input.get());
    }
    return false;
}

void MenuTest::Click(float x, float y)
{
    const Vector3 at(x, y, 0.0f);
    GInput->m_MousePos = at;
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Press, at));
    // The press gets two frames of its own, so the release arrives as a separate event.
    Tick(2 * MenuStep);
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Release, at));
    Tick(0.5f);
}

void MenuTest::Drag(float x0, float y0, float x1, float y1)
{
    Vector3 at(x0, y0, 0.0f);
    GInput->m_MousePos = at;
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Press, at));
    Tick(MenuStep);
    for (int i = 1; i <= 8; ++i)
    {
        // The path is split into 8 equal steps: from (0,0) to (80,40) the first point is (10,5).
        const Vector3 next(x0 + (x1 - x0) * float(i) / 8.0f, y0 + (y1 - y0) * float(i) / 8.0f, 0.0f);
        GInput->m_MousePos = next;
        // The move event carries the offset since the last point, while m_MousePos holds the
        // absolute position.
        GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Move, next - at));
        at = next;
        Tick(MenuStep);
    }
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Release, at));
    Tick(0.5f);
}

void MenuTest::Type(const std::string& text)
{
    for (char c : text)
    {
        // Casting through unsigned char turns bytes above 127 into codes 128 to 255 rather than
        // negative values.
        GInput->RaiseInputEvent(InputEvent(int(static_cast<unsigned char>(c)), InputAction::IA_Char, Vector3()));
        Tick(MenuStep);
    }
}

void MenuTest::Key(int code)
{
    // The window sends Esc both as a message and as a character.
    if (code == 27)
        m_Game->SendGlobalMessage("OnEscKey", 0);
    // Every key, Esc included, also goes in as a character, followed by 30 frames.
    GInput->RaiseInputEvent(InputEvent(code, InputAction::IA_Char, Vector3()));
    Tick(0.5f);
}

void MenuTest::Send(const std::string& message)
{
    m_Game->SendGlobalMessage(message, 0);
    Tick(0.1f);
}

std::string MenuTest::SceneName() const
{
    return GWorld->GetName();
}

CNode* MenuTest::Find(const std::string& path)
{
    // Static and reads only the global world. TextOf treats a null result as a missing node.
    return GWorld->GetRootNode()->FindChildByPath(path);
}

std::string MenuTest::TextOf(const std::string& path) const
{
    CNode* node = Find(path);
    // A missing node and a node never given text both give an empty string.
    auto found = node ? m_Recorder.m_Texts.find(node) : m_Recorder.m_Texts.end();
    return found == m_Recorder.m_Texts.end() ? std::string() : found->second;
}
