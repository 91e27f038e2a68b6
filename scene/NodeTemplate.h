#pragma once
#include "core/Name.h"

#include <vector>

class CNode;

// A node template of the world: the binary object data of its node tree, from which instances are
// deserialized, and a detached prototype instance (the defaults an instance is saved against).
// Owned by the world; entries stay valid until the world is released, though their prototype and
// data go with CWorld::ReleaseTemplates.
struct NodeTemplate
{
    CNode* m_Prototype = nullptr;
    std::vector<unsigned char> m_Data;
    CName m_Name;
};
