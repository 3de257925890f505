#include <csignal>

#include "generator/generator_main.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    // A file size limit should fail the write, which is reported, rather than kill the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    return kavro::generatorMain(argc, argv);
}
