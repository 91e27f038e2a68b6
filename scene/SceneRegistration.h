#pragma once

// Registers the scene classes (CNode, CWorld, CSubSceneNode, CPropertyModifierNode, CPhysicsWorld)
// with GRTTI and installs the node bridge the serializers use for node lists, names and templates.
// GRTTI, GNames and the engine structures (RegisterEngineStructures) must exist, and the resource
// classes, when there are any, must be registered first. Called once by the system at start-up.
void RegisterSceneClasses();
// Takes the node bridge out again (at shutdown, before GRTTI goes).
void RemoveSceneNodeBridge();
