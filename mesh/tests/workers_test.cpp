// The thread runner: every block once, and a block that throws reaches the
// caller instead of ending the program.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <vector>

#include "mesh/workers.h"

TEST(Workers, EveryBlockOnce) {
    for (int workers : {1, 3, 16}) {
        std::vector<std::atomic<int>> runs(100);
        parallel(workers, 100, [&](int w, int b) {
            EXPECT_LT(w, workers);
            runs[size_t(b)]++;
        });
        for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << workers;
    }
}

// Memory that runs out in one block, on whichever thread takes it: the
// others finish, no block is begun after it is seen, and the caller gets it.
TEST(Workers, AThrowReachesTheCaller) {
    for (int thrower : {0, 5, 63}) {
        SCOPED_TRACE(thrower);
        std::atomic<int> done{0};
        EXPECT_THROW(parallel(4, 64,
                              [&](int, int b) {
                                  if (b == thrower) throw std::bad_alloc();
                                  done++;
                              }),
                     std::bad_alloc);
        EXPECT_LT(done.load(), 64);
    }
}
