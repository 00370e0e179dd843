#pragma once

namespace rtl {

// Has the C library's allocator merge every freed small block with its free
// neighbours when it is freed, instead of keeping it aside for reuse.
//
// glibc keeps freed blocks of up to 128 bytes unmerged ("fast bins"). A large
// statement leaves millions of them (texts, ids) among its records, and the
// next free of a large block (an account's list, a statement's lines) merges
// all of them in one walk over cold memory: a third of a second for a million
// records with texts of their own. Merged as they are freed, their
// neighbours are still in the cache. Blocks freed and taken again at once
// still come from the per-thread cache. Nothing elsewhere.
void MergeFreedSmallBlocksAtOnce() noexcept;

} // namespace rtl
