# Tests of the math library, relative to tests/core/.
set(VESK_CORE_MATH_TESTS
)
