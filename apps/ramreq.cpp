/*
 * Hands the command line to ramreqMain() and returns its result.
 */
#include "generator/ramreq_main.h"

int main(int argc, char** argv) {
    return kavro::ramreqMain(argc, argv);
}
