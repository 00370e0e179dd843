#include "platform/Allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// Bytes of freed blocks that the allocator keeps unmerged.
size_t UnmergedFreeBytes()
{
    return mallinfo2().fsmblks;
}

TEST(Allocator, FreedSmallBlocksAreMergedAtOnce)
{
    rtl::MergeFreedSmallBlocksAtOnce();
    // Sizes a statement's texts and ids have, more of each than the
    // per-thread cache keeps, freed in the order they were made.
    for (size_t size : {24, 48, 88, 120}) {
        std::vector<void *> blocks;
        for (int i = 0; i < 200; ++i)
            blocks.push_back(std::malloc(size));
        for (void *block : blocks)
            std::free(block);
        EXPECT_EQ(UnmergedFreeBytes(), 0u) << "block size " << size;
    }
}

TEST(Allocator, BlocksStayUsableAfterwards)
{
    rtl::MergeFreedSmallBlocksAtOnce();
    rtl::MergeFreedSmallBlocksAtOnce(); // harmless when repeated
    std::vector<char *> blocks;
    for (int i = 0; i < 1000; ++i) {
        auto *block = static_cast<char *>(std::malloc(size_t(16 + i % 100)));
        ASSERT_NE(block, nullptr);
        block[0] = char(i);
        blocks.push_back(block);
    }
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(blocks[size_t(i)][0], char(i));
    for (char *block : blocks)
        std::free(block);
}

#else

TEST(Allocator, OnlyTheCLibrarysOwnAllocatorIsTuned)
{
    // Sanitizer runtimes and other C libraries bring allocators of their own.
    rtl::MergeFreedSmallBlocksAtOnce();
    GTEST_SKIP() << "not the glibc allocator";
}

#endif

} // namespace
