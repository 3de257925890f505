/*
 * Runs the generator on a thread of its own and collects what it prints. runJob() points both
 * standard streams at a SolverStreamBuf, which hands the characters to appendOutput() until
 * takeOutput() fetches them. outputMutex_ guards that text, while consoleTurns.toolMutex guards
 * the flag that lets in one job at a time.
 */
#include "dll/generator_job.h"

#include <filesystem>
#include <utility>

#include "dll/argument_list.h"
#include "dll/console.h"
#include "generator/generator_main.h"

namespace kavro {
namespace {

/// Has no buffer of its own, so the host sees each progress dot as it is written.
class SolverStreamBuf : public std::streambuf {
public:
    explicit SolverStreamBuf(GeneratorJob& job) : job_(job) {}

protected:
    std::streamsize xsputn(const char* characters, std::streamsize count) override {
        job_.appendOutput({characters, static_cast<std::size_t>(count)});
        return count;
    }

    // With no put area, single characters arrive here and longer runs in xsputn().
    int_type overflow(int_type character) override {
        if (character != traits_type::eof()) {
            const char byte = traits_type::to_char_type(character);
            job_.appendOutput({&byte, 1});
        }
        return character;
    }

private:
    GeneratorJob& job_;
};

void enterDirectory(const std::string& directory) {
    if (directory.empty())
        return;
    try {
        std::filesystem::current_path(directory);
    } catch (const std::filesystem::filesystem_error& failure) {
        // The overload with an error code keeps a second failure from throwing inside the handler.
        std::error_code ignored;
        std::cerr << concat("Warning: could not enter directory ", directory, " (",
                            failure.code().message(), "); working in ",
                            std::filesystem::current_path(ignored).string(), "\n");
    }
}

}  // namespace

GeneratorJob::GeneratorJob(std::string arguments, std::string directory) {
    const std::lock_guard turn(consoleTurns.toolMutex);
    if (consoleTurns.jobRunning) {
        output_ = BUSY_MESSAGE;
        finish(1);
        return;
    }
    // The flag is set only once the thread exists, so a failed start leaves it false. The new
    // thread cannot clear it too early, because runJob() needs the mutex held here.
    thread_ = std::thread(&GeneratorJob::runJob, this, std::move(arguments), std::move(directory));
    consoleTurns.jobRunning = true;
}

void GeneratorJob::runJob(const std::string& arguments, const std::string& directory) {
    int exitCode = 1;
    {
        // This scope gives the streams back before jobRunning is cleared and another tool or job
        // may redirect them.
        SolverStreamBuf buffer(*this);
        const StreamRedirection redirection(&buffer, &buffer);
        exitCode = reportingFailures([&] {
            enterDirectory(directory);
            return runProgram(generatorMain, "solver", arguments);
        });
    }
    // Under the lock, so that the next call is accepted exactly when this job is seen to be over.
    const std::lock_guard turn(consoleTurns.toolMutex);
    consoleTurns.jobRunning = false;
    finish(exitCode);
}

void GeneratorJob::finish(int exitCode) {
    // Stored before running_ turns false, so whoever sees the run ended also reads its final exit
    // code.
    exitCode_ = exitCode;
    running_ = false;
}

void GeneratorJob::wait() {
    if (thread_.joinable())
        thread_.join();
}

void GeneratorJob::appendOutput(std::string_view text) {
    const std::lock_guard lock(outputMutex_);
    output_ += text;
}

std::string GeneratorJob::takeOutput() {
    const std::lock_guard lock(outputMutex_);
    return std::exchange(output_, {});
}

}  // namespace kavro
