#pragma once
#include "core/math/Color.h"
#include "reflection/Object.h"

#include <string>

// The material family: reflected so that data naming these classes still loads, without properties
// (nothing of them is serialized) and without behaviour; no code path draws through them.
class CMaterial : public CObject
{
    VESK_DECLARE_CLASS(CMaterial, CObject)
};

class CMaterialColor : public CMaterial
{
    VESK_DECLARE_CLASS(CMaterialColor, CMaterial)
public:
    Color m_Color = Color(1, 1, 1, 1);
};

class CMaterialTexture : public CMaterial
{
    VESK_DECLARE_CLASS(CMaterialTexture, CMaterial)
public:
    std::string m_Texture;
};

class CMaterialColoredTexture : public CMaterial
{
    VESK_DECLARE_CLASS(CMaterialColoredTexture, CMaterial)
public:
    Color m_Color = Color(1, 1, 1, 1);
    std::string m_Texture;
};

class CMaterialUV : public CMaterialColoredTexture
{
    VESK_DECLARE_CLASS(CMaterialUV, CMaterialColoredTexture)
};

class CMaterialTransform : public CMaterialUV
{
    VESK_DECLARE_CLASS(CMaterialTransform, CMaterialUV)
};
