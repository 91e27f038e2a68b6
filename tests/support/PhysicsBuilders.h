#pragma once
// Physics nodes built by hand, for the physics tests and benchmarks: shapes and body nodes as a scene
// file would describe them.
#include "physics/PhysicsBody2DNode.h"
#include "physics/PhysicsShape2DBox.h"
#include "physics/PhysicsShape2DCircle.h"

#include <initializer_list>

CPhysicsShape2DBox* BoxShape(Vector2 size, Vector2 at = Vector2());
CPhysicsShape2DCircle* CircleShape(float radius, Vector2 at = Vector2());
// A body node with its own transform at `position` holding `shapes`, under `parent` (or nowhere).
CPhysicsBody2DNode* MakeBody(const char* name, Vector2 position, EPhysBodyType type,
                             std::initializer_list<CPhysicsShape2D*> shapes, CNode* parent = nullptr);
