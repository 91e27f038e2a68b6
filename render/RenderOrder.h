#pragma once
#include <vector>

class CNode;
struct RenderObject;

// The order of a pass's draw list. Objects are kept sorted on insertion so that neighbours share blend
// mode, vertex data and textures and the driver's cache skips the repeated state.
//
// A follows B when, at the first key that differs: the effective layer (owner's accumulated layer plus
// the object's depth, as signed 16 bits) is larger; the owner's clip rectangle (by identity, none first)
// is larger; the blend mode is larger; the vertex data, then the texture, then the second texture
// (by identity) is larger.
bool RenderObjectFollows(const RenderObject& a, const RenderObject& b);

// Inserts before the first listed object that `object` does not follow: ties go before their equals.
void InsertRenderObject(std::vector<RenderObject*>& list, RenderObject* object);

// The clip rectangles of nodes, for the order, in the engine's hook form: the layer that owns clip
// rectangles installs an implementation; the default says no node has one. Installing null restores it.
class IRenderClipKeys
{
public:
    virtual ~IRenderClipKeys() = default;
    // An identity shared by the nodes that clip to the same rectangle; null for none.
    virtual const void* ClipKeyOf(const CNode* owner) { return nullptr; }
};
IRenderClipKeys& RenderClipKeys();
void InstallRenderClipKeys(IRenderClipKeys* keys);

// The clip key of a render object's owner; null without an owner.
const void* RenderObjectClipKey(const RenderObject& object);
