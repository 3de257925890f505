/*
 * Checks that a worker pool hands out each chunk exactly once, and that an exception thrown on a
 * helper reaches the caller of run and leaves the pool fit for another run.
 */
#include "storage/worker_pool.h"

#include "tests/support/support.h"

namespace kavro {
namespace {

TEST(WorkerPool, RunsEachChunkOnceAndPrintsEightyDots) {
    WorkerPool workers(4);
    for (const std::size_t chunkCount : {1, 3, 1000}) {
        const Captured captured;
        std::vector<int> runs(chunkCount);
        workers.run(
            chunkCount, [&](std::size_t, std::uint64_t chunk) { ++runs[chunk]; },
            WorkerPool::Manner::Dotted);
        EXPECT_THAT(runs, testing::Each(1));
        EXPECT_EQ(captured.out(), std::string(80, '.') + "\n");
    }
}

TEST(WorkerPool, CarriesAHelpersFailureHomeAndStaysUsable) {
    WorkerPool workers(4);
    std::atomic<bool> helperFailed = false;
    const auto failInHelper = [&](std::size_t worker, std::uint64_t) {
        if (worker != 0) {
            helperFailed = true;
            throw std::bad_alloc();
        }
        // Worker 0 holds its chunk until a helper has failed. Otherwise it might work through all
        // 100 chunks alone, and nothing would throw.
        while (!helperFailed)
            std::this_thread::yield();
    };
    EXPECT_THROW(workers.run(100, failInHelper), std::bad_alloc);

    std::atomic<int> runs = 0;
    workers.run(100, [&](std::size_t, std::uint64_t) { ++runs; });
    EXPECT_EQ(runs, 100);
}

}  // namespace
}  // namespace kavro
