/*
 * Answers the serializers' node questions through CNode and the current world. Each method first
 * passes its object through AsNode, and an object that is not a CNode gives a null pointer or an
 * empty CName.
 */
#include "scene/SceneNodeBridge.h"

#include "core/Check.h"
#include "scene/Node.h"
#include "scene/NodeTemplate.h"
#include "scene/World.h"

namespace
{
const CNode* AsNode(const CObject* object)
{
    // The IsA check comes before the static_cast; a null object gives null.
    return object && object->IsA(CNode::GetStaticClass()) ? static_cast<const CNode*>(object) : nullptr;
}
} // namespace

CObject* CSceneNodeBridge::GetNextSibling(const CObject* node) const
{
    const CNode* asNode = AsNode(node);
    return asNode ? asNode->GetNextSibling() : nullptr;
}

void CSceneNodeBridge::AddChild(CObject* parent, CObject* child)
{
    CNode* parentNode = const_cast<CNode*>(AsNode(parent));
    CNode* childNode = const_cast<CNode*>(AsNode(child));
    if (parentNode && childNode)
    {
        parentNode->AddChild(childNode);
        return;
    }
    // If either side is not a node, the child is destroyed so it does not stay unattached; a null
    // child is only logged.
    VeskLog(LOG_General, "A node list holds an object that is no node; it is dropped");
    if (child)
        child->Destroy();
}

CName CSceneNodeBridge::GetNodeName(const CObject* node) const
{
    const CNode* asNode = AsNode(node);
    return asNode ? asNode->GetName() : CName();
}

CName CSceneNodeBridge::GetTemplateName(const CObject* node) const
{
    const CNode* asNode = AsNode(node);
    const NodeTemplate* entry = asNode ? asNode->GetTemplate() : nullptr;
    // A template entry without a prototype gives an empty name, as does a node without a template.
    return entry && entry->m_Prototype ? entry->m_Prototype->GetName() : CName();
}

const CObject* CSceneNodeBridge::GetTemplatePrototype(const CObject* node) const
{
    const CNode* asNode = AsNode(node);
    const NodeTemplate* entry = asNode ? asNode->GetTemplate() : nullptr;
    return entry ? entry->m_Prototype : nullptr;
}

CObject* CSceneNodeBridge::CreateTemplateInstance(const CName& templateName)
{
    // An empty name or no current world gives null without asking the world.
    return GWorld && templateName ? GWorld->CreateTemplateInstance(templateName.c_str(), false) : nullptr;
}
