#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace rtl {

// How many pieces to cut `items` into so that each holds at least
// `leastPerPiece` of them and no more run than the processor runs at once;
// at least 1. Small inputs stay in one piece, so they cost no thread at all.
int PieceCount(qsizetype items, qsizetype leastPerPiece);

// Runs work(0) ... work(count - 1) at the same time, the calling thread
// taking work(0), and returns when every piece has ended. Pieces that get no
// thread (the system has none left) run on the calling thread afterwards, so
// every piece has run on return. When pieces throw,
// the exception of the lowest such piece is rethrown once all have ended, so
// no piece still runs on what the caller is about to free.
void RunPieces(int count, const std::function<void(int)> &work);

// The items [First, Last) of piece `piece` when `count` items are cut into
// `pieces` pieces of near equal size, in order.
struct TPieceBounds {
    size_t First;
    size_t Last;
};
TPieceBounds PieceBounds(size_t count, int pieces, int piece);

} // namespace rtl
