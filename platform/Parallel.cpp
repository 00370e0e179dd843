/*
 * Runs a count of pieces of work across threads and cuts items among them. PieceCount bounds the
 * count by work and by hardware threads, PieceBounds gives each piece its share in order, and
 * RunPieces starts a thread per piece beyond the first, runs the rest on the caller, then rethrows
 * the first failure.
 */
#include "platform/Parallel.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace rtl {

int PieceCount(qsizetype items, qsizetype leastPerPiece)
{
    // A leastPerPiece of zero or below counts as 1, so nothing divides by zero.
    const qsizetype byWork = items / std::max<qsizetype>(leastPerPiece, 1);
    return int(std::clamp<qsizetype>(byWork, 1, std::max(QThread::idealThreadCount(), 1)));
}

TPieceBounds PieceBounds(size_t count, int pieces, int piece)
{
    // For example, 10 items in 3 pieces give [0,3), [3,6), [6,10).
    return {count * size_t(piece) / size_t(pieces), count * size_t(piece + 1) / size_t(pieces)};
}

void RunPieces(int count, const std::function<void(int)> &work)
{
    if (count <= 0)
        return;
    // One slot per piece, written only by that piece, so no lock is needed.
    std::vector<std::exception_ptr> failures(static_cast<size_t>(count));
    const auto runPiece = [&](int piece) {
        try {
            work(piece);
        } catch (...) {
            failures[size_t(piece)] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        others.reserve(size_t(count - 1));
        int started = 1;
        try {
            for (; started < count; ++started)
                others.emplace_back(runPiece, started);
        } catch (const std::system_error &) {
            // No more threads to be had: the pieces left run here, one after another.
        }
        runPiece(0);
        for (int piece = started; piece < count; ++piece)
            runPiece(piece);
    } // the threads are joined here
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace rtl
