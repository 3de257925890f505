// The nine functions. No exception may pass out of them.

#include <cstdlib>
#include <cstring>

#include "dll/generator_job.h"
#include "dll/kavro.h"
#include "dll/tool_runner.h"
#include "generator/ramreq_main.h"
#include "probe/egprobe_main.h"

// Completes the type that the C header only declares, so the host's pointer leads straight to a
// GeneratorJob.
struct KavroJob : kavro::GeneratorJob {
    using GeneratorJob::GeneratorJob;
};

namespace {

// Uses malloc because fn871 releases the text with free. The inner copy() returns the number of
// characters copied, which is where the terminator belongs.
char* copyForHost(std::string_view text) noexcept {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        copy[text.copy(copy, text.size())] = '\0';
    return copy;
}

char* runToolForHost(kavro::ProgramMain main, const char* programName, const char* arguments,
                     int32_t* exitCode) noexcept {
    int32_t unwanted = 0;
    int32_t& code = exitCode != nullptr ? *exitCode : unwanted;
    try {
        const kavro::ToolResult result =
            kavro::runTool(main, programName, arguments != nullptr ? arguments : "");
        // Stored before the text is copied, so the host gets the exit code even if the copy comes
        // back null.
        code = result.exitCode;
        return copyForHost(result.text);
    } catch (...) {
        // A tool reports its own failures; all that can fail around it is an allocation.
        code = 1;
        return copyForHost("Error: out of memory\n");
    }
}

}  // namespace

// A null directory becomes ".", while an empty one makes the job skip the change of directory. An
// exception from the constructor, such as a thread that cannot start, becomes null.
KavroJob* fn416(const char* arguments, const char* directory) {
    try {
        return new KavroJob(arguments != nullptr ? arguments : "",
                            directory != nullptr ? directory : ".");
    } catch (...) {
        return nullptr;
    }
}

char* fn552(KavroJob* job) {
    return copyForHost(job->takeOutput());
}

int32_t fn640(KavroJob* job) {
    return job->running() ? 1 : 0;
}

int32_t fn641(KavroJob* job) {
    return job->exitCode();
}

void fn639(KavroJob* job) {
    job->wait();
}

// The destructor joins the thread, so this blocks while the run goes on.
void fn725(KavroJob* job) {
    delete job;
}

void fn871(char* text) {
    std::free(text);
}

char* fn147(const char* arguments, int32_t* exitCode) {
    return runToolForHost(kavro::egprobeMain, "egprobe", arguments, exitCode);
}

char* fn283(const char* arguments, int32_t* exitCode) {
    return runToolForHost(kavro::ramreqMain, "ramreq", arguments, exitCode);
}
