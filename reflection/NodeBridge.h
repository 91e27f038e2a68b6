#pragma once
#include "core/Name.h"

class CObject;

// What the serializers need from scene nodes, which live in a layer above this one: sibling links
// and attachment for node lists, node names for reference texts, and templates. The scene layer
// installs one at start-up; the default answers as if there were no scene layer: no object is treated
// as a node and node lists cannot be written or read. Main thread only.
class INodeBridge
{
public:
    virtual ~INodeBridge() = default;

    // Whether objects flagged as nodes (object flag 0x8) are nodes here; false without the scene layer.
    virtual bool KnowsNodes() const { return false; }
    virtual CObject* GetNextSibling(const CObject* node) const { return nullptr; }
    // Appends `child` to `parent`'s children (both are nodes).
    virtual void AddChild(CObject* parent, CObject* child) {}
    // The node name of an object flagged as a node.
    virtual CName GetNodeName(const CObject* node) const { return CName(); }
    // The template a node was instantiated from (empty for none) and its prototype, against which
    // the node is written.
    virtual CName GetTemplateName(const CObject* node) const { return CName(); }
    virtual const CObject* GetTemplatePrototype(const CObject* node) const { return nullptr; }
    // A new, detached instance of the named template of the current world; null when unknown.
    virtual CObject* CreateTemplateInstance(const CName& templateName) { return nullptr; }
};

// The installed bridge, or the default. Installing null restores the default.
INodeBridge& NodeBridge();
void InstallNodeBridge(INodeBridge* bridge);
