/*
 * When it initializes, a sub-scene node finds its scene name through the system's name
 * substitution and CleanSceneName, and compares it in lower case against the world and every
 * enclosing sub-scene. It refuses the load when the scene would hold itself or the nesting is too
 * deep. Otherwise it makes each cached entity blob with one shared reference mapper. The batch is
 * attached as non-saveable children only if the world's per-pass node budget accepts its full node
 * count; otherwise all of it is destroyed.
 */
#include "scene/SubSceneNode.h"

#include "core/Check.h"
#include "core/STLString.h"
#include "reflection/ObjectReferencesMapper.h"
#include "reflection/XMLSerialization.h"
#include "scene/Scene.h"
#include "scene/World.h"
#include "scene/WorldServices.h"

VESK_IMPLEMENT_CLASS(CSubSceneNode, CClass::CF_Placeable)

CSubSceneNode::CSubSceneNode()
{
    // The flag makes CWorld::OnNodeAddToWorld put the node on the tick list.
    SetFlag(NF_Tickable);
}

void CSubSceneNode::InitClass(CPropertyBuilder& builder)
{
    VESK_PROPERTY(builder, Scene, IProperty::PF_Editable);
}

namespace
{
// What two spellings of one scene have in common.
std::string SceneKey(const std::string& name)
{
    return STLString::lowercase(CSubSceneNode::CleanSceneName(SystemServices().GetSceneName(name)));
}

size_t CountNodes(const CNode* node)
{
    // Counts the node itself plus all its descendants, recursively.
    size_t count = 1;
    for (const CNode* child = node->GetChildren(); child; child = child->GetNextSibling())
        count += CountNodes(child);
    return count;
}
} // namespace

std::string CSubSceneNode::CleanSceneName(const std::string& name)
{
    std::vector<std::string> segments;
    size_t start = 0;
    // The loop runs while start is at most the size, so the text after the last separator is
    // handled too. A trailing separator only yields an empty segment, which is skipped. For
    // example, "a\\./b/../c/" becomes "a/c". A leading ".." has nothing to cancel and is kept, so
    // "../../x" stays "../../x".
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        std::string segment = name.substr(start, end - start);
        if (segment == ".." && !segments.empty() && segments.back() != "..")
            segments.pop_back();
        else if (!segment.empty() && segment != ".")
            segments.push_back(std::move(segment));
        start = end + 1;
    }
    std::string clean;
    for (const std::string& segment : segments)
        clean += (clean.empty() ? "" : "/") + segment;
    return clean;
}

void CSubSceneNode::OnInitialize()
{
    CNode::OnInitialize();
    CWorld* world = GetWorld();
    const std::string name = CleanSceneName(SystemServices().GetSceneName(m_Scene));
    if (!name.empty() && world)
    {
        // A scene that holds itself, directly or through other sub-scenes, would grow without end,
        // under whatever spelling it names itself.
        const std::string key = STLString::lowercase(name);
        // Comparing with the world's own name catches a scene that includes itself directly at the
        // top level.
        bool cycle = SceneKey(world->GetName()) == key;
        unsigned enclosing = 0;
        // Only CSubSceneNode ancestors are compared and counted, and the walk stops at the first
        // match. With 16 enclosing sub-scenes, the node stays empty.
        for (CNode* ancestor = GetParent(); ancestor && !cycle; ancestor = ancestor->GetParent())
            if (CSubSceneNode* outer = Cast<CSubSceneNode>(ancestor))
            {
                cycle = SceneKey(outer->m_Scene) == key;
                ++enclosing;
            }
        if (cycle)
            VeskLog(LOG_General, "Sub-scene '%s' includes itself; its content is left out", name.c_str());
        else if (enclosing >= MaxNesting)
            VeskLog(LOG_General, "Sub-scene '%s' is nested too deep (more than %u sub-scenes); its content is left out",
                    name.c_str(), MaxNesting);
        else
        {
            // The scene is converted once and shared through the cache; each sub-scene makes its
            // own objects from the blobs.
            CScene* scene = world->CacheScene(name);
            // One mapper across the entities, so references among them resolve.
            CObjectReferencesMapper mapper;
            std::vector<CNode*> content;
            size_t count = 0;
            for (const std::vector<unsigned char>& blob : scene->m_EntityData)
            {
                CObject* object =
                    ObjectFromBinary(blob.data(), unsigned(blob.size()), CNode::GetStaticClass(), &mapper);
                // A blob that gives a non-node object has that object destroyed; a blob that gives
                // null is skipped.
                if (CNode* node = Cast<CNode>(object))
                {
                    content.push_back(node);
                    // The whole subtree is counted, so nested children count against the budget
                    // too.
                    count += CountNodes(node);
                }
                else if (object)
                    object->Destroy();
            }
            // All or nothing: kept entities may refer to any of the others.
            if (world->TakeSubSceneNodes(count, MaxNodesPerLoad, name))
            {
                for (CNode* node : content)
                {
                    // NF_NotSaveable keeps the pulled-in nodes out of the enclosing scene when it
                    // is saved.
                    node->SetFlag(NF_NotSaveable);
                    AddChild(node);
                }
                // References are resolved only after every entity is attached, since any of them
                // may point at another.
                mapper.Resolve();
            }
            else
            {
                // The mapper is dropped without resolving, so no reference ends up pointing into
                // the destroyed nodes.
                for (CNode* node : content)
                    node->Destroy();
            }
        }
    }
    // New children may join the tick and input lists, so the next InitializeNodes sorts those
    // lists again.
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
