/*
 * Registers the resource classes first, then sets the editor category of each scene class, and
 * installs the one static node bridge of this file.
 */
#include "scene/SceneRegistration.h"

#include "resources/ResourcesRegistration.h"
#include "scene/Node.h"
#include "scene/PhysicsWorld.h"
#include "scene/PropertyModifierNode.h"
#include "scene/SceneNodeBridge.h"
#include "scene/SubSceneNode.h"
#include "scene/World.h"

namespace
{
// The bridge is installed by address, so it is a static object that lasts as long as the program.
CSceneNodeBridge s_Bridge;
} // namespace

void RegisterSceneClasses()
{
    RegisterResourceClasses();
    // The categories editors group the classes under.
    CNode::GetStaticClass()->SetCategory(CName("Node"));
    CPhysicsWorld::GetStaticClass()->SetCategory(CName("Physics"));
    CWorld::GetStaticClass()->SetCategory(CName("World"));
    CSubSceneNode::GetStaticClass()->SetCategory(CName("Logic"));
    CPropertyModifierNode::GetStaticClass()->SetCategory(CName("Logic"));
    InstallNodeBridge(&s_Bridge);
}
