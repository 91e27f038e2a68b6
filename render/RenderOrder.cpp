/*
 * Orders a pass's draw list. RenderObjectFollows compares two objects key by key, and
 * InsertRenderObject keeps the list sorted by walking it linearly. The clip key comes from an
 * IRenderClipKeys installed in a hook slot that all callers share.
 */
#include "render/RenderOrder.h"

#include "core/Hook.h"
#include "render/RenderObject.h"
#include "scene/Node.h"

#include <cstdint>
#include <functional>

namespace
{
THookSlot<IRenderClipKeys> s_ClipKeys;


int16_t EffectiveLayer(const RenderObject& object)
{
    const int layer = object.m_Owner ? object.m_Owner->GetAbsoluteLayer() : 0;
    // The sum is cast to int16_t, so layers outside that range wrap.
    return int16_t(layer + object.m_Depth);
}

const void* ClipKey(const RenderObject& object)
{
    return RenderObjectClipKey(object);
}

// -1, 0 or 1; pointers by a total order so that equal ones stay adjacent.
template <class T>
int Compare(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
        return std::less<T>()(a, b) ? -1 : std::less<T>()(b, a) ? 1 : 0;
    else
        return a < b ? -1 : b < a ? 1 : 0;
}
}

bool RenderObjectFollows(const RenderObject& a, const RenderObject& b)
{
    int order = Compare(EffectiveLayer(a), EffectiveLayer(b));
    if (order == 0)
        order = Compare(ClipKey(a), ClipKey(b));
    if (order == 0)
        order = Compare(a.m_BlendMode, b.m_BlendMode);
    if (order == 0)
        order = Compare(a.m_Vertices, b.m_Vertices);
    if (order == 0)
        order = Compare(static_cast<const void*>(a.m_Texture), static_cast<const void*>(b.m_Texture));
    if (order == 0)
        order = Compare(static_cast<const void*>(a.m_Texture2), static_cast<const void*>(b.m_Texture2));
    // Objects that are equal on every key do not follow each other.
    return order > 0;
}

void InsertRenderObject(std::vector<RenderObject*>& list, RenderObject* object)
{
    if (!object)
        return;
    auto at = list.begin();
    // A linear scan: each insertion costs up to one comparison per listed object, and a null
    // object is ignored.
    while (at != list.end() && RenderObjectFollows(*object, **at))
        ++at;
    list.insert(at, object);
}

IRenderClipKeys& RenderClipKeys()
{
    return s_ClipKeys.Get();
}

void InstallRenderClipKeys(IRenderClipKeys* keys)
{
    s_ClipKeys.Install(keys);
}

const void* RenderObjectClipKey(const RenderObject& object)
{
    return object.m_Owner ? RenderClipKeys().ClipKeyOf(object.m_Owner) : nullptr;
}
