// The thread runner: work spread over up to a given number of threads, the
// calling one among them.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

// Runs work(worker, block) for every block in [0, blocks), each once, on up
// to `workers` threads (the calling one among them), blocks taken in order.
// Fewer threads run when no more can be started.
template <class F>
void parallel(int workers, int blocks, F&& work) {
    std::atomic<int> next{0};
    auto run = [&](int w) {
        for (int b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) work(w, b);
    };
    std::vector<std::thread> threads;
    for (int w = 1; w < workers && w < blocks; w++) {
        try {
            threads.emplace_back(run, w);
        } catch (...) {
            break;
        }
    }
    run(0);
    for (std::thread& t : threads) t.join();
}
