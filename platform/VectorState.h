#pragma once

namespace rtl {

// Marks the upper halves of the 256-bit vector registers clean (vzeroupper)
// where the processor has AVX; does nothing elsewhere.
//
// Qt 6.4's seeded string hash (qHash of a QString or QStringView with a
// non-zero seed, so every QHash or QSet keyed by text) runs 256-bit AES code
// on processors with VAES and AVX-512 and returns without vzeroupper. Until
// something clears them, every legacy-SSE instruction the thread runs then
// waits on those dirty upper halves; the code here is built for plain x86-64,
// so all of it pays. Called where a step of the road begins and after each
// use of Qt's string hash on the road's thread.
void ClearUpperVectorState() noexcept;

} // namespace rtl
