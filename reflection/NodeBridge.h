#pragma once
#include "core/Name.h"

class CObject;

// What the serializers need from scene nodes, which live in a layer above this one: sibling links
// and attachment for node lists, node names for reference texts, and templates. The scene layer
// installs one at start-up and removes it at shutdown; without one, no object is treated as a node
// and node lists cannot be written or read. Main thread only.
class INodeBridge
{
public:
    virtual ~INodeBridge() = default;

    virtual CObject* GetNextSibling(const CObject* node) const = 0;
    // Appends `child` to `parent`'s children (both are nodes).
    virtual void AddChild(CObject* parent, CObject* child) = 0;
    // The node name of an object flagged as a node (object flag 0x8).
    virtual CName GetNodeName(const CObject* node) const = 0;
    // The template a node was instantiated from (empty for none) and its prototype, against which
    // the node is written.
    virtual CName GetTemplateName(const CObject* node) const = 0;
    virtual const CObject* GetTemplatePrototype(const CObject* node) const = 0;
    // A new, detached instance of the named template of the current world; null when unknown.
    virtual CObject* CreateTemplateInstance(const CName& templateName) = 0;

    static INodeBridge* Get() { return s_Bridge; }
    static void Set(INodeBridge* bridge) { s_Bridge = bridge; }

private:
    static inline INodeBridge* s_Bridge = nullptr;
};
