#include "core/math/AlignedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The block starts with slack so that the aligned address always leaves room for the raw
// pointer just before it; aligned_free reads it back from there. The slot is pointer-sized and
// may itself be misaligned for small alignments, hence memcpy.

void* aligned_malloc(unsigned int size, unsigned int alignment)
{
    if (alignment <= 1)
        return std::malloc(size);
    if ((alignment & (alignment - 1)) != 0)
        return nullptr;

    void* raw = std::malloc(size_t(size) + alignment + sizeof(void*));
    if (!raw)
        return nullptr;
    const uintptr_t aligned = (uintptr_t(raw) + alignment + sizeof(void*)) & ~uintptr_t(alignment - 1);
    void* result = reinterpret_cast<void*>(aligned);
    std::memcpy(static_cast<char*>(result) - sizeof(void*), &raw, sizeof(void*));
    return result;
}

void aligned_free(void* p)
{
    if (!p)
        return;
    void* raw;
    std::memcpy(&raw, static_cast<char*>(p) - sizeof(void*), sizeof(void*));
    std::free(raw);
}
