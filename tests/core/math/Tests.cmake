# Tests of the math library, relative to tests/core/.
set(VESK_CORE_MATH_TESTS
  math/AlignedMemoryTest.cpp
  math/AxisAlignedBoxTest.cpp
  math/CatmullRomCurveTest.cpp
  math/ColorTest.cpp
  math/CurveWalkerTest.cpp
  math/LayoutTest.cpp
  math/MathUtilsTest.cpp
  math/MatrixTest.cpp
  math/RectTest.cpp
  math/TriangulateTest.cpp
  math/VectorTest.cpp
  math/ViewFrustumTest.cpp
)
