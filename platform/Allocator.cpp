#include "platform/Allocator.h"

#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rtl {

void MergeFreedSmallBlocksAtOnce() noexcept
{
#if defined(__GLIBC__)
    // The largest block size kept in the fast bins: none.
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace rtl
