#pragma once
// The reflected forms of the engine's math types, so properties can hold them. The system registers
// them at start-up, before any class is used; VESK_PROPERTY finds their names through TTypeName.
#include "core/math/AxisAlignedBox.h"
#include "core/math/Color.h"
#include "core/math/Matrix.h"
#include "core/math/Ranges.h"
#include "core/math/Rect.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "reflection/TypeName.h"

// Registers "Vector2", "Vector3", "FRect", "IRect", "AxisAlignedBox", "Color", "ColorRGB", "ColorRGBA",
// "Matrix", the ranges and the control values in GRTTI. Every property is editable with the full
// float range. A second call with the same registry does nothing.
void RegisterEngineStructures();

VESK_TYPE_NAME(Vector2, "Vector2")
VESK_TYPE_NAME(Vector3, "Vector3")
VESK_TYPE_NAME(FRect, "FRect")
VESK_TYPE_NAME(IRect, "IRect")
VESK_TYPE_NAME(AxisAlignedBox, "AxisAlignedBox")
VESK_TYPE_NAME(Color, "Color")
VESK_TYPE_NAME(ColorRGB, "ColorRGB")
VESK_TYPE_NAME(ColorRGBA, "ColorRGBA")
VESK_TYPE_NAME(Matrix, "Matrix")
VESK_TYPE_NAME(FloatRange, "FloatRange")
VESK_TYPE_NAME(IntRange, "IntRange")
VESK_TYPE_NAME(FloatControlVal, "FloatControlVal")
VESK_TYPE_NAME(VectorControlVal, "VectorControlVal")
VESK_TYPE_NAME(Vector2ControlVal, "Vector2ControlVal")
VESK_TYPE_NAME(ColorControlVal, "ColorControlVal")
VESK_TYPE_NAME(ColorFRange, "ColorFRange")
VESK_TYPE_NAME(Vector2Range, "Vector2Range")
VESK_TYPE_NAME(VectorRange, "VectorRange")
