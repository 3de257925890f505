/*
 * Hands the command line to egprobeMain() and returns its result.
 */
#include "probe/egprobe_main.h"

int main(int argc, char** argv) {
    return kavro::egprobeMain(argc, argv);
}
