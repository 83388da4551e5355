// The thread runner: work spread over up to a given number of threads, the
// calling one among them.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files/files.h"

// Starts f on a new thread, the w-th of the caller's (w >= 1), put on an
// idle processor at once (see plat::PlaceThread) and then free to move.
// Throws as std::thread does when no thread can be started.
template <class F>
std::thread startthread(int w, F&& f) {
    auto placed = std::make_shared<std::atomic<bool>>(false);
    std::thread t([placed, f = std::forward<F>(f)]() mutable {
        while (!placed->load()) std::this_thread::yield();
        plat::UnplaceThread();
        f();
    });
    plat::PlaceThread(t, w);
    placed->store(true);
    return t;
}

// Runs work(worker, block) for every block in [0, blocks), each once, on up
// to `workers` threads (the calling one among them), blocks taken in order.
// Fewer threads run when no more can be started. Should work throw (memory
// that runs out, say), no further block is begun, and once every thread is
// done the first exception is thrown again in the calling thread.
template <class F>
void parallel(int workers, int blocks, F&& work) {
    std::atomic<int> next{0};
    std::exception_ptr failed;
    std::mutex failing;
    auto run = [&](int w) {
        try {
            for (int b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) work(w, b);
        } catch (...) {
            // note: an exception out of a thread would end the program
            next.store(blocks);
            std::lock_guard<std::mutex> hold(failing);
            if (!failed) failed = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (int w = 1; w < workers && w < blocks; w++) {
        try {
            threads.push_back(startthread(w, [&run, w] { run(w); }));
        } catch (...) {
            break;
        }
    }
    run(0);
    for (std::thread& t : threads) t.join();
    if (failed) std::rethrow_exception(failed);
}
