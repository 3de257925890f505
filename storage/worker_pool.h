#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kavro {

/// Hands chunks of work to threads. A run has thousands of passes that last under a millisecond,
/// so the threads are started when first needed and then kept until the pool is destroyed.
///
/// One thread uses a pool, and a task must not use the pool that runs it.
class WorkerPool {
public:
    /// `worker` is below workersFor(); no two calls with the same one overlap.
    using Task = std::function<void(std::size_t worker, std::uint64_t chunk)>;

    enum class Manner : std::uint8_t {
        Alone,     ///< on the calling thread only
        Threaded,  ///< on all threads
        Dotted,    ///< threaded, printing one line of 80 progress dots
    };

    /// The count includes the calling thread; 0 asks for one thread for each processor.
    explicit WorkerPool(std::uint64_t threadCount = 1) { setThreadCount(threadCount); }
    ~WorkerPool();

    void setThreadCount(std::uint64_t threadCount);
    std::size_t workersFor(std::uint64_t chunkCount) const;

    /// Runs the task for every chunk. The first exception of a task, or of a thread that cannot
    /// start, stops the handing out and is rethrown once no task is running any more.
    void run(std::uint64_t chunkCount, const Task& task, Manner manner = Manner::Threaded);

private:
    struct Job {
        const Task& task;
        std::uint64_t chunkCount;
        std::size_t workerCount;
        std::atomic<std::uint64_t> nextChunk = 0;
        std::atomic<std::uint64_t> chunksDone = 0;
        std::size_t workersJoined = 1;
        std::size_t helpersBusy = 0;
        std::exception_ptr failure = nullptr;
    };

    void startHelpers(std::size_t count);
    void serve();
    bool runNextChunk(Job& job, std::size_t worker);

    std::uint64_t threadCount_ = 1;
    std::vector<std::thread> helpers_;

    std::mutex mutex_;  ///< guards what follows and the plain counters of the job
    std::condition_variable jobOpened_;
    std::condition_variable helperStarted_;
    std::condition_variable helperLeft_;
    std::size_t helpersStarted_ = 0;
    Job* openJob_ = nullptr;
    bool stopping_ = false;
};

}  // namespace kavro
