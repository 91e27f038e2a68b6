#include "core/math/AlignedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

TEST(AlignedMemory, PowerOfTwoAlignmentsGiveAlignedWritableBlocks)
{
    for (unsigned int alignment : {2u, 4u, 8u, 16u, 32u, 64u, 4096u})
    {
        for (unsigned int size : {0u, 1u, 7u, 100u, 1000u})
        {
            void* p = aligned_malloc(size, alignment);
            ASSERT_NE(p, nullptr) << size << " / " << alignment;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << size << " / " << alignment;
            // The whole block is usable (the sanitizer build checks the bounds).
            std::memset(p, 0xAB, size);
            if (size > 0)
            {
                EXPECT_EQ(static_cast<unsigned char*>(p)[size - 1], 0xAB);
            }
            aligned_free(p);
        }
    }
}

TEST(AlignedMemory, BlocksDoNotOverlap)
{
    // Several live blocks at once: a block's stored pointer must not sit inside its neighbour.
    void* blocks[8];
    for (int i = 0; i < 8; ++i)
    {
        blocks[i] = aligned_malloc(24, 16);
        ASSERT_NE(blocks[i], nullptr);
        std::memset(blocks[i], i, 24);
    }
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[0], i);
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[23], i);
        aligned_free(blocks[i]);
    }
}

TEST(AlignedMemory, OtherAlignmentsAreRejected)
{
    for (unsigned int alignment : {3u, 6u, 12u, 100u, 0x80000001u})
        EXPECT_EQ(aligned_malloc(64, alignment), nullptr) << alignment;
}

TEST(AlignedMemory, NoAlignmentIsAPlainBlock)
{
    // Released with free(): a block with a stored header would make free() fail here.
    for (unsigned int alignment : {0u, 1u})
    {
        void* p = aligned_malloc(32, alignment);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0, 32);
        std::free(p);
    }
    aligned_free(nullptr);
}
