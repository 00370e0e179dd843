#include "platform/VectorState.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace rtl {

#if defined(__x86_64__)

namespace {

// AVX is usable when the processor has it and the system saves the SSE and
// AVX state (XCR0 bits 1 and 2); vzeroupper faults otherwise.
bool AvxUsable() noexcept
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0)
        return false;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 0x6u) == 0x6u;
}

const bool HasAvx = AvxUsable();

} // namespace

void ClearUpperVectorState() noexcept
{
    if (HasAvx)
        __asm__ volatile("vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
                         "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
}

#else

void ClearUpperVectorState() noexcept {}

#endif

} // namespace rtl
