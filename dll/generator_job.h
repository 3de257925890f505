#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kavro {

/// One run of the generator on a thread of its own.
class GeneratorJob {
public:
    /// Starts the run, after any tool that is running; beside another job it ends at once with an
    /// error text. Throws if the thread cannot be started.
    GeneratorJob(std::string arguments, std::string directory);
    ~GeneratorJob() { wait(); }

    bool running() const { return running_; }
    int exitCode() const { return exitCode_; }
    void wait();

    void appendOutput(std::string_view text);
    std::string takeOutput();

private:
    void runJob(const std::string& arguments, const std::string& directory);
    void finish(int exitCode);

    std::thread thread_;
    std::atomic<bool> running_ = true;
    std::atomic<int> exitCode_ = -1;
    std::mutex outputMutex_;
    std::string output_;
};

}  // namespace kavro
