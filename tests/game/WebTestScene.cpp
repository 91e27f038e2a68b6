/*
 * Builds and drives the small web level that the web tests make in code. SetUp creates the game
 * data, a 2D physics world, the input queue, the window-to-world pointer mapping and an unattached
 * "Level" node. Food and Wall hang static bodies under that level, and Start adds the controller,
 * attaches the level to the world and initializes every node, so all pieces must exist before
 * Start. Press, MoveTo and Release raise pointer events in window pixels and run one frame each,
 * so each queued event is handled on that frame. TearDown clears the globals and the pointer
 * mapping.
 */
#include "tests/game/WebTestScene.h"

#include "drawables/SpriteNode.h"
#include "game/web/WebLink.h"
#include "game/web/WebScoring.h"
#include "scene/World.h"
#include "tests/support/PhysicsBuilders.h"
#include "tests/support/SceneBuilders.h"

namespace
{
Vector3 ToPixels(Vector2 world)
{
    // The inverse of the pointer mapping installed in SetUp: world (1, 0.5) gives pixel (500,
    // 250), which maps back to (1, 0.5).
    return Vector3(400.0f + world.x * 100.0f, 300.0f - world.y * 100.0f, 0.0f);
}
}

void WebSceneTest::SetUp()
{
    GGameData = &Reload(false);
    m_Game = std::make_unique<CGame>();
    ASSERT_NE(GWorld->CreatePhysicsWorld2D(), nullptr);
    m_Input = std::make_unique<CInput>();
    GInput = m_Input.get();
    m_Game->m_Playing = true;
    // The mapping is static on the controller, so TearDown clears it and no later test keeps this
    // lambda.
    CGOWebController::SetPointerToWorld(
        [](const Vector3& p) { return Vector3((p.x - 400.0f) / 100.0f, (300.0f - p.y) / 100.0f, 0.0f); });
    m_Level = MakeNode("Level");
}

void WebSceneTest::TearDown()
{
    CGOWebController::SetPointerToWorld(nullptr);
    SetWebScoreSink(nullptr);
    // Only a level that never joined the world, for example when Start was not called, is released
    // here; an attached level is left to the world.
    if (m_Level && !m_Level->IsAttached())
        m_Level->Release();
    m_Game.reset();
    CObject::ReleaseDestroyedObjects();
    GInput = nullptr;
    m_Input.reset();
    GGameData = nullptr;
}

CGOWebObject* WebSceneTest::Food(const std::string& name, const std::string& kind, Vector2 position, unsigned char flags)
{
    auto* object = MakeNode<CGOWebObject>(name, m_Level);
    object->m_WBFlags = flags;
    object->m_RenderPasses = TestPass::Main3D;
    CPhysicsShape2DCircle* circle = CircleShape(0.3f);
    // Under Box2D's filtering, shapes sharing a negative group index never collide, so food
    // circles pass through one another but still hit walls.
    circle->m_FilterGroupIndex = -1;
    // The body is a child of the object and the sprite sits at the body's origin, so the body's
    // position places the whole piece.
    CPhysicsBody2DNode* body = MakeBody((name + "Body").c_str(), position, PBT_Static, {circle}, object);
    auto* sprite = MakeNodeAt<CSpriteNode>(name + "Sprite", Vector3(), body);
    sprite->m_Texture = kind;
    sprite->m_RenderPasses = TestPass::Main3D;
    return object;
}

CNode* WebSceneTest::Wall(const std::string& name, Vector2 position, Vector2 size)
{
    auto* owner = MakeNode(name, m_Level);
    MakeBody((name + "Body").c_str(), position, PBT_Static, {BoxShape(size)}, owner);
    return owner;
}

CGOWebControllerGame* WebSceneTest::Start(float timeOut)
{
    m_Controller = MakeNode<CGOWebControllerGame>("Controller", m_Level);
    m_Controller->m_TimeOut = timeOut;
    m_Controller->m_RenderPasses = TestPass::Main3D;
    // The level must be in the world before InitializeNodes, or its nodes would not be
    // initialized.
    AddToWorld({m_Level});
    GWorld->InitializeNodes();
    return m_Controller;
}

void WebSceneTest::Press(Vector2 world)
{
    // A press carries the absolute pixel position, while MoveTo carries only the change; m_Pointer
    // keeps the last position for both.
    m_Pointer = ToPixels(world);
    GInput->m_MousePos = m_Pointer;
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Press, m_Pointer));
    Tick();
}

void WebSceneTest::MoveTo(Vector2 world)
{
    const Vector3 next = ToPixels(world);
    // Moving from world (0, 0) to (0.15, 0) goes from pixel (400, 300) to (415, 300), a delta of
    // (15, 0, 0).
    const Vector3 delta = next - m_Pointer;
    m_Pointer = next;
    GInput->m_MousePos = m_Pointer;
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Move, delta));
    Tick();
}

void WebSceneTest::Release()
{
    // The release reuses the last pointer position and leaves m_MousePos as the last press or move
    // set it.
    GInput->RaiseInputEvent(InputEvent(INPUT_POINTER, InputAction::IA_Release, m_Pointer));
    Tick();
}

void WebSceneTest::Pull(Vector2 from, Vector2 to)
{
    Press(from);
    // From (0, 0) to (0.5, 0) the moves land at 0.125, 0.25, 0.375 and 0.5, so a pull runs six
    // frames in all.
    for (int i = 1; i <= 4; ++i)
        MoveTo(from + (to - from) * (float(i) / 4.0f));
    Release();
}

void WebSceneTest::Tick(int frames)
{
    for (int i = 0; i < frames; ++i)
        RunFrame(*m_Game, WebStep, m_Input.get());
}

Vector2 WebSceneTest::At(const CGOWebObject* object)
{
    const Vector3 p = object->GetBodyPosition();
    return Vector2(p.x, p.y);
}
