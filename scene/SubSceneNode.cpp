#include "scene/SubSceneNode.h"

#include "core/Check.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/XMLSerialization.h"
#include "scene/Scene.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

VESK_IMPLEMENT_CLASS(CSubSceneNode, CClass::CF_Placeable)

CSubSceneNode::CSubSceneNode()
{
    SetFlag(NF_Tickable);
}

void CSubSceneNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Scene, IProperty::PF_Editable);
}

void CSubSceneNode::OnInitialize()
{
    CNode::OnInitialize();
    CWorld* world = GetWorld();
    const std::string name = SystemServices().GetSceneName(m_Scene);
    if (!name.empty() && world)
    {
        // A scene that holds itself, directly or through other sub-scenes, would grow without end.
        bool cycle = world->GetName() == name;
        for (CNode* ancestor = GetParent(); ancestor && !cycle; ancestor = ancestor->GetParent())
            if (CSubSceneNode* outer = Cast<CSubSceneNode>(ancestor))
                cycle = SystemServices().GetSceneName(outer->m_Scene) == name;
        if (cycle)
        {
            VeskLog(LOG_General, "Sub-scene '%s' includes itself; its content is left out", name.c_str());
        }
        else
        {
            CScene* scene = world->CacheScene(name);
            // One mapper across the entities, so references among them resolve.
            CObjectReferencesMapper mapper;
            for (const std::vector<unsigned char>& blob : scene->m_EntityData)
            {
                CObject* object =
                    ObjectFromBinary(blob.data(), unsigned(blob.size()), CNode::GetStaticClass(), &mapper);
                if (CNode* node = Cast<CNode>(object))
                {
                    node->SetFlag(NF_NotSaveable);
                    AddChild(node);
                }
                else if (object)
                    object->Destroy();
            }
            mapper.Resolve();
        }
    }
    if (world)
        world->SetSortNeeded();
}

void CSubSceneNode::OnRelease()
{
    SystemServices().RequestReleaseRefCounted();
    CNode::OnRelease();
}

void CSubSceneNode::OnPropertyPostChange(IProperty* property)
{
    CNode::OnPropertyPostChange(property);
}
