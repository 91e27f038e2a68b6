#pragma once

// Registers the scene classes (CNode, CWorld, CSubSceneNode, CPropertyModifierNode, CPhysicsWorld)
// with GRTTI and installs the node bridge the serializers use for node lists, names and templates.
// The resource layer's registration runs first. GRTTI and GNames must exist; calling it again does nothing new.
void RegisterSceneClasses();
