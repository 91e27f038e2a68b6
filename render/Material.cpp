/*
 * Registers the six material classes with reflection; only CMaterial is flagged abstract.
 */
#include "render/Material.h"

VESK_IMPLEMENT_CLASS(CMaterial, CClass::CF_Abstract)
VESK_IMPLEMENT_CLASS(CMaterialColor, 0)
VESK_IMPLEMENT_CLASS(CMaterialTexture, 0)
VESK_IMPLEMENT_CLASS(CMaterialColoredTexture, 0)
VESK_IMPLEMENT_CLASS(CMaterialUV, 0)
VESK_IMPLEMENT_CLASS(CMaterialTransform, 0)
