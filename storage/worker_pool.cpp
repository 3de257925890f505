/*
 * Runs numbered chunks of a job on the calling thread and on helper threads that sleep between
 * jobs. The caller publishes a job that lives on its own stack, works on it as worker 0, then
 * closes it and waits until the helpers that joined have left. Chunks are handed out through an
 * atomic counter, while joining, leaving and failure go through the mutex.
 */
#include "storage/worker_pool.h"

#include <algorithm>
#include <iostream>
#include <system_error>

#include "core/command_line.h"

namespace kavro {
namespace {

/// Only the calling thread prints, so the stream is never shared.
class ProgressDots {
public:
    // A count of 0 switches the dots off and also keeps catchUp from dividing by zero.
    ProgressDots(bool shown, std::uint64_t chunkCount) : chunkCount_(shown ? chunkCount : 0) {}

    void catchUp(std::uint64_t chunksDone) {
        if (chunkCount_ == 0)
            return;
        // With 3 chunks the line grows to 26, 53 and then 80 dots.
        for (; printed_ < chunksDone * DOTS_PER_LINE / chunkCount_; ++printed_)
            std::cout.put('.').flush();
    }

    void endLine() const {
        if (chunkCount_ != 0)
            std::cout.put('\n');
    }

private:
    static constexpr std::uint64_t DOTS_PER_LINE = 80;

    std::uint64_t chunkCount_;
    std::uint64_t printed_ = 0;
};

}  // namespace

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    jobOpened_.notify_all();
    for (std::thread& helper : helpers_)
        helper.join();
}

void WorkerPool::setThreadCount(std::uint64_t threadCount) {
    if (threadCount == 0)
        threadCount = std::thread::hardware_concurrency();
    threadCount_ = threadCount != 0 ? threadCount : 2;
}

std::size_t WorkerPool::workersFor(std::uint64_t chunkCount) const {
    // The lower bound of 1 stands for the calling thread, even with no chunks; 3 chunks on 4
    // threads give 3 workers.
    return std::clamp<std::uint64_t>(chunkCount, 1, threadCount_);
}

void WorkerPool::run(std::uint64_t chunkCount, const Task& task, Manner manner) {
    Job job{task, chunkCount, manner == Manner::Alone ? 1 : workersFor(chunkCount)};
    if (job.workerCount > 1) {
        startHelpers(job.workerCount - 1);
        const std::lock_guard lock(mutex_);
        openJob_ = &job;
        jobOpened_.notify_all();
    }

    ProgressDots dots(manner == Manner::Dotted, chunkCount);
    while (runNextChunk(job, 0))
        dots.catchUp(job.chunksDone);

    {
        // A helper that has not woken by now is not waited for.
        std::unique_lock lock(mutex_);
        // Closing the job under the lock keeps late helpers from joining a job that is about to
        // leave the stack.
        openJob_ = nullptr;
        helperLeft_.wait(lock, [&job] { return job.helpersBusy == 0; });
    }
    dots.catchUp(job.chunksDone);
    dots.endLine();
    if (job.failure)
        std::rethrow_exception(job.failure);
}

void WorkerPool::startHelpers(std::size_t count) {
    std::unique_lock lock(mutex_);
    try {
        while (helpers_.size() < count) {
            helpers_.emplace_back(&WorkerPool::serve, this);
            // Otherwise the other threads may take the last memory before it has reserved its own.
            helperStarted_.wait(lock, [this] { return helpersStarted_ == helpers_.size(); });
        }
    } catch (const std::system_error& failure) {
        throw std::system_error(failure.code(), "cannot start a worker thread");
    }
}

void WorkerPool::serve() {
    reserveExceptionState();
    std::unique_lock lock(mutex_);
    ++helpersStarted_;
    helperStarted_.notify_one();
    while (true) {
        jobOpened_.wait(lock, [this] {
            return stopping_ ||
                   (openJob_ != nullptr && openJob_->workersJoined < openJob_->workerCount);
        });
        if (stopping_)
            return;

        Job& job = *openJob_;
        const std::size_t worker = job.workersJoined++;
        ++job.helpersBusy;
        lock.unlock();
        while (runNextChunk(job, worker)) {
        }
        lock.lock();
        // No chunk is left to hand out, so nobody should join any more. The pointer still means
        // this job, because run cannot return while helpersBusy counts this helper.
        openJob_ = nullptr;
        if (--job.helpersBusy == 0)
            helperLeft_.notify_one();
    }
}

bool WorkerPool::runNextChunk(Job& job, std::size_t worker) {
    const std::uint64_t chunk = job.nextChunk++;
    if (chunk >= job.chunkCount)
        return false;
    try {
        job.task(worker, chunk);
        ++job.chunksDone;
    } catch (...) {
        // Moving the counter to the end stops the handing out; chunks already begun still finish.
        job.nextChunk = job.chunkCount;
        const std::lock_guard lock(mutex_);
        if (!job.failure)
            job.failure = std::current_exception();
    }
    return true;
}

}  // namespace kavro
