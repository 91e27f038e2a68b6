#pragma once
#include "reflection/NodeBridge.h"

// What the serializers need from nodes (sibling links, attachment, names and templates), answered by
// CNode and the current world. RegisterSceneClasses installs one; the engine's core shut-down takes it out.
class CSceneNodeBridge : public INodeBridge
{
public:
    bool KnowsNodes() const override { return true; }
    CObject* GetNextSibling(const CObject* node) const override;
    void AddChild(CObject* parent, CObject* child) override;
    CName GetNodeName(const CObject* node) const override;
    CName GetTemplateName(const CObject* node) const override;
    const CObject* GetTemplatePrototype(const CObject* node) const override;
    // An instance of GWorld's template of that name, detached; null without a world or template.
    CObject* CreateTemplateInstance(const CName& templateName) override;
};
