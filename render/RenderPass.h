#pragma once
#include "core/Name.h"

#include <cstdint>
#include <vector>

struct RenderObject;

// A layer of the picture with its sorted draw list. This holds the list and the identity; viewport,
// camera, projection and sprite batch are still to come.
class CRenderPass
{
public:
    uint16_t m_Id = 0;      // a single bit
    uint8_t m_Priority = 0; // drawing order after ReorderRenderPasses, lower first
    CName m_Name;
    std::vector<RenderObject*> m_Objects; // kept in draw order (RenderOrder.h)
    int m_RenderTarget = -1;
    bool m_Disabled = false;

    // Takes the object out of the list if it is there.
    void Remove(RenderObject* object);
};
