/*
 * Tests how work is cut into pieces and run on threads. PieceCount decides how many pieces to use,
 * PieceBounds gives each piece its contiguous range of items, and RunPieces calls a function once
 * per piece index and returns only after every call has ended. If pieces throw, the caller
 * receives the exception of the lowest-numbered failing piece.
 */
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST(Parallel, PieceCountKeepsEachPieceWorthAThread)
{
    // The thread count is at least 1, even if Qt reports none.
    const int most = std::max(QThread::idealThreadCount(), 1);
    struct Case {
        qsizetype items, least;
        int expected;
    };
    // Items divided by the least size decide the count: 200 / 100 gives 2 pieces. The count is
    // capped at most and never drops below 1.
    const Case cases[] = {
        {0, 100, 1},       // nothing to do is still one piece
        {99, 100, 1},      // too little for a second thread
        {200, 100, std::min(2, most)},
        {1'000'000, 100, most}, // never more than the processor runs at once
        {5, 0, std::min(5, most)}, // no least size counts as one
    };
    for (const Case &c : cases)
        EXPECT_EQ(rtl::PieceCount(c.items, c.least), c.expected) << c.items << " / " << c.least;
}

TEST(Parallel, RunsEveryPieceOnceAndWaitsForAll)
{
    for (const int count : {0, 1, 2, 7}) {
        // The counters are atomic because pieces run on different threads. At least one slot is
        // made, so the count of zero still has a vector.
        std::vector<std::atomic<int>> runs(size_t(std::max(count, 1)));
        rtl::RunPieces(count, [&](int piece) { ++runs[size_t(piece)]; });
        for (int piece = 0; piece < count; ++piece)
            EXPECT_EQ(runs[size_t(piece)].load(), 1) << "piece " << piece << " of " << count;
    }
}

TEST(Parallel, RethrowsTheLowestFailureAfterAllPiecesEnded)
{
    std::atomic<int> ended = 0;
    try {
        // Piece 3 fails at once, while piece 1 fails 20 ms later. Catching piece 1's exception
        // shows that the lower index wins over the earlier failure, and ended reaching 3 shows
        // that pieces 0, 1 and 2 all finished before the rethrow.
        rtl::RunPieces(4, [&](int piece) {
            if (piece == 3)
                throw std::runtime_error("three");
            if (piece == 1) {
                QThread::msleep(20); // still running when piece 3 has failed
                ++ended;
                throw std::invalid_argument("one");
            }
            ++ended;
        });
        FAIL() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "one");
    }
    EXPECT_EQ(ended.load(), 3);
}

TEST(Parallel, PieceBoundsCoverEveryItemOnceInOrder)
{
    for (const size_t count : {size_t(0), size_t(1), size_t(7), size_t(1000)}) {
        for (const int pieces : {1, 3, 8, 11}) {
            size_t next = 0;
            for (int piece = 0; piece < pieces; ++piece) {
                const rtl::TPieceBounds bounds = rtl::PieceBounds(count, pieces, piece);
                EXPECT_EQ(bounds.First, next) << count << " in " << pieces;
                // For example, 7 items in 11 pieces allow at most 1 item per piece, so four of the
                // pieces are empty.
                EXPECT_LE(bounds.Last - bounds.First, count / size_t(pieces) + 1); // near equal
                next = bounds.Last;
            }
            EXPECT_EQ(next, count) << count << " in " << pieces;
        }
    }
}
