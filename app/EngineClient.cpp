/*
 * Implements the window's client interface by forwarding each call to an engine global, and skips
 * the call silently when that global is absent. It also owns the viewport of the "FullScreen2D"
 * pass, keeps it sized to the screen on layout changes, and draws the side bars into that pass
 * from the system's pre-render event. QuitAfterFrames arms a countdown that OnTick runs down; when
 * it ends, OnTick saves a screenshot and posts a quit event to the window.
 */
#include "app/EngineClient.h"

#include "app/AppWindow.h"
#include "app/System.h"
#include "app/SystemModule.h"
#include "core/Check.h"
#include "render/GfxDriver.h"
#include "render/RenderObject.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "render/Viewport.h"
#include "resources/ResourceManager.h"
#include "resources/Texture.h"
#include "scene/Game.h"
#include "scene/Input.h"

unsigned short RPASS_FULLSCREEN_2D = 0;

CEngineClient::CEngineClient(CAppWindow& window) : m_Window(window) {}

// Disconnects only what ConnectEvents connected, and detaches the viewport from the pass before
// deleting it, so the pass never keeps a pointer to a freed viewport.
CEngineClient::~CEngineClient()
{
    if (m_Connected)
    {
        CSystem::Event_OnPrerender.Disconnect(this, &CEngineClient::DrawSideBars);
        CGame::Event_OnGlobalMessage.Disconnect(this, &CEngineClient::OnGlobalMessage);
    }
    if (GRenderer && m_FullScreenViewport)
        if (CRenderPass* pass = GRenderer->GetRenderPassByName("FullScreen2D"))
            pass->m_Viewport = nullptr;
    delete m_FullScreenViewport;
}

void CEngineClient::CreateFullScreenPass(unsigned screenWidth, unsigned screenHeight)
{
    if (!GRenderer)
        return;
    m_FullScreenViewport = new CViewport;
    m_FullScreenViewport->m_RefSize = Vector2(float(screenWidth), float(screenHeight));
    m_FullScreenViewport->SetViewRect(0, 0, int(screenWidth), int(screenHeight));
    // The order value 250 equals that of the standard "Debug2D" pass.
    if (CRenderPass* pass = GRenderer->CreateRenderPass("FullScreen2D", RPASS_FULLSCREEN_2D, 250))
        pass->m_Viewport = m_FullScreenViewport;
}

void CEngineClient::ConnectEvents()
{
    CSystem::Event_OnPrerender.Connect(this, &CEngineClient::DrawSideBars);
    CGame::Event_OnGlobalMessage.Connect(this, &CEngineClient::OnGlobalMessage);
    m_Connected = true;
}

void CEngineClient::QuitAfterFrames(unsigned frames, const std::string& screenshotPath)
{
    m_FramesLeft = frames;
    m_ScreenshotPath = screenshotPath;
}

void CEngineClient::OnTick()
{
    if (GSystem)
        GSystem->OnTick();
    // An m_FramesLeft of 0 means no countdown. Otherwise each tick counts it down and only the
    // tick that reaches 0 goes on: with frames = 3, the first two ticks leave 2 and 1, and the
    // third reaches 0, saves and quits.
    if (!m_FramesLeft || --m_FramesLeft)
        return;
    // The frame is drawn and not swapped yet: the back buffer still holds it.
    if (!m_ScreenshotPath.empty() && GRenderer)
    {
        GRenderer->SaveScreenshot(m_ScreenshotPath);
        GRenderer->SaveScreenshotsToDisc();
    }
    HostEvent quit;
    quit.type = EHostEvent::Quit;
    // Goes through the window's own event handling, so this quit takes the same path as a quit
    // event from the host.
    m_Window.HandleEvent(quit);
}

void CEngineClient::RaiseInputEvent(const InputEvent& event)
{
    if (GInput)
        GInput->RaiseInputEvent(event);
}

void CEngineClient::SetMousePosition(const Vector3& position)
{
    if (GInput)
        GInput->m_MousePos = position;
}

Vector3 CEngineClient::GetMousePosition() const
{
    return GInput ? GInput->m_MousePos : Vector3();
}

void CEngineClient::SendGlobalMessage(const std::string& message, unsigned value)
{
    if (GGame)
        GGame->SendGlobalMessage(message, value);
}

void CEngineClient::OnActivate(bool active)
{
    // The window already stops ticking while inactive; sound pauses and later goes on where it was.
    VeskLog(LOG_General, "Application %s", active ? "active" : "inactive");
    // With an empty audio slot this does nothing.
    SystemModule(ESystemSlot::Audio).OnActivate(active);
}

void CEngineClient::OnDisplayLayout(const DisplayLayout& layout)
{
    if (GRenderer)
        GRenderer->SetViewportLayout(layout.referenceWidth, layout.referenceHeight, layout.viewX, layout.viewY,
                                     int(layout.viewWidth), int(layout.viewHeight));
    // A layout with a zero screen size leaves the full-screen viewport as it was rather than
    // shrinking it to nothing.
    if (m_FullScreenViewport && layout.screenWidth && layout.screenHeight)
    {
        m_FullScreenViewport->m_RefSize = Vector2(float(layout.screenWidth), float(layout.screenHeight));
        m_FullScreenViewport->SetViewRect(0, 0, int(layout.screenWidth), int(layout.screenHeight));
    }
}

void CEngineClient::OnGlobalMessage(const std::string& message, unsigned value)
{
    m_Window.OnGlobalMessage(message, value);
}

void CEngineClient::DrawSideBars()
{
    SideBars bars;
    // RPASS_FULLSCREEN_2D is 0 until the full-screen pass exists, so no bars are drawn before
    // CreateFullScreenPass. GetSideBars lets the window decide whether there are bars this frame.
    if (!GRenderer || !RPASS_FULLSCREEN_2D || !m_Window.GetSideBars(bars))
        return;
    // Without a resource manager or a "side" texture, the sprites are still added, with a null
    // texture.
    CTexture* side = GResourceManager ? GResourceManager->GetResource<CTexture>("side") : nullptr;
    const Vector3 noRotation(0.0f, 0.0f, 0.0f);
    const Vector3 noPivot(0.0f, 0.0f, 0.0f);
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    RenderObject* right = GRenderer->AddSprite(RPASS_FULLSCREEN_2D, side, Vector3(bars.rightX, bars.rightY, 0.0f),
                                               Vector3(bars.rightWidth, bars.rightHeight, 1.0f), noPivot,
                                               noRotation, white, BM_Alpha, true);
    // This runs on every pre-render event, so the bars are added anew each frame.
    RenderObject* left = GRenderer->AddSprite(RPASS_FULLSCREEN_2D, side, Vector3(bars.leftX, bars.leftY, 0.0f),
                                              Vector3(bars.leftWidth, bars.leftHeight, 1.0f), noPivot, noRotation,
                                              white, BM_Alpha, true);
    // Opaque: the bars cover whatever the frame had there.
    for (RenderObject* bar : {right, left})
        if (bar)
            bar->m_BlendMode = BM_Disabled;
}
