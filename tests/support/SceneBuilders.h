#pragma once
// Scenes built and run by hand, for scene-level tests and benchmarks: nodes made as the loaders make
// them, added to the world as a scene load adds them, and frames run as the system runs them.
#include "core/Name.h"
#include "reflection/Object.h"
#include "scene/Node.h"
#include "scene/Transform.h"

#include <initializer_list>
#include <string>

class CGame;
class CInput;

// A node of class T named `name`, under `parent` when given; not initialized yet.
template <class T = CNode>
T* MakeNode(const std::string& name, CNode* parent = nullptr)
{
    T* node = CObject::CreateObject<T>();
    node->m_Name = CName(name);
    if (parent)
        parent->AddChild(node);
    return node;
}

// The same with a transform of its own at `position`.
template <class T = CNode>
T* MakeNodeAt(const std::string& name, const Vector3& position, CNode* parent = nullptr)
{
    T* node = MakeNode<T>(name);
    node->CreateTransform()->SetPosition(position);
    if (parent)
        parent->AddChild(node);
    return node;
}

// Adds the nodes to the world's root and initializes the batch now.
void AddToWorld(std::initializer_list<CNode*> nodes);

// One frame as the system runs it: the input's tick (with `input`), the game's (and with it the
// world's), the release of the objects destroyed meanwhile, the frame counter.
void RunFrame(CGame& game, float dt, CInput* input = nullptr);
