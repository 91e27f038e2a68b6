# Sources of the math library, relative to core/.
set(VESK_CORE_MATH_SOURCES
  math/AlignedMemory.cpp
  math/AxisAlignedBox.cpp
  math/CatmullRomCurve.cpp
  math/CurveWalker.cpp
  math/MathUtils.cpp
  math/Matrix.cpp
  math/Triangulate.cpp
  math/ViewFrustum.cpp
)
