/*
 * Tests an edit handle node in two ways. The first checks that a selected handle whose transform
 * moved reports the move through its NE_EditHandleMoved listener and places itself at once. The
 * second checks that input sent to a handle reaches its owner only through the installed drawable
 * services hook. The fixture counts move reports in m_Moved, and each test creates a handle, adds
 * it to the world and drives it with fixture ticks or direct OnTick calls.
 */
#include "DrawablesTestSupport.h"

#include "drawables/DrawableServices.h"
#include "drawables/EditPointNode.h"
#include "scene/World.h"

namespace
{
class EditPointNodeTest : public DrawablesFixture
{
public:
    // Listener callback: counts every report and ignores the node, event code and payload.
    void OnMoved(CNode* node, unsigned char event, void* payload) { ++m_Moved; }

protected:
    void Listen(CNode* node) { node->GetEventListener(CNode::NE_EditHandleMoved)->Connect(this, &EditPointNodeTest::OnMoved); }

    int m_Moved = 0;
};

TEST_F(EditPointNodeTest, SelectedMovedHandlePlacesItselfAndReports)
{
    auto* handle = CObject::CreateObject<CEditPointNode>();
    EXPECT_TRUE(handle->HasFlag(CNode::NF_Shown | CNode::NF_Tickable | CNode::NF_ReceivesInput));
    handle->CreateTransform();
    Listen(handle);
    Add(handle);
    Tick(0.0f); // the first placement

    handle->GetTransform()->SetPosition(Vector3(3, 4, 0));
    handle->OnTick(0.0f);
    EXPECT_EQ(m_Moved, 0) << "not selected";

    // Selecting is what turns reporting on: the same moved position gave no report on the tick
    // before while unselected.
    GWorld->SelectNode(handle, true, false);
    handle->OnTick(0.0f);
    EXPECT_EQ(m_Moved, 1);
    EXPECT_FLOAT_EQ(handle->GetTransform()->GetWorldPosition().x, 3.0f) << "placed at once";

    Tick(0.0f); // ticks the handle once more, then the world's update clears the pending flag
    const int moved = m_Moved;
    handle->OnTick(0.0f);
    EXPECT_EQ(m_Moved, moved) << "nothing moved since";
}

TEST_F(EditPointNodeTest, InputGoesToTheOwnerThroughTheHook)
{
    auto* handle = CObject::CreateObject<CEditPointNode>();
    auto* owner = CObject::CreateObject<CNode>();
    Add(owner);
    Add(handle);
    // With no owner set, the handle does not handle the press and returns false.
    EXPECT_FALSE(handle->OnInputEvent(1, InputAction::IA_Press, Vector3(), nullptr)) << "no owner, no hook";
    handle->m_Owner = owner;
    struct CEditOwner : IDrawableServices
    {
        CObject* m_Seen = nullptr;
        bool EditOwnerInput(CObject* target, CNode*, int, int action, const Vector3&) override
        {
            m_Seen = target;
            return action == InputAction::IA_Press;
        }
    } services;
    // While installed, the handle's input reaches EditOwnerInput with the owner as target; this
    // hook accepts presses only, so the press returns true and the move returns false.
    InstallDrawableServices(&services);
    EXPECT_TRUE(handle->OnInputEvent(1, InputAction::IA_Press, Vector3(), nullptr));
    EXPECT_FALSE(handle->OnInputEvent(1, InputAction::IA_Move, Vector3(), nullptr));
    // Uninstalled before the test ends, so the services object on the stack is not left installed
    // after it goes out of scope.
    InstallDrawableServices(nullptr);
    EXPECT_EQ(services.m_Seen, owner);
}
} // namespace
