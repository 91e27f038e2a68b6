# Sources of the math library, relative to core/.
set(VESK_CORE_MATH_SOURCES
)
