#pragma once

// Heap blocks with a start address aligned to a power of two, for data handed to SIMD code or
// drivers that need it. Not thread-bound; as safe as malloc.
//
// alignment 0 or 1: a plain malloc block, to be released with free().
// alignment not a power of two: null.
// otherwise: a block to be released with aligned_free() only.
void* aligned_malloc(unsigned int size, unsigned int alignment);
// Releases a block from aligned_malloc with an alignment of 2 or more; null is ignored.
void aligned_free(void* p);
