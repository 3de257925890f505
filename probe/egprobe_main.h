#pragma once

namespace kavro {

/// The program "egprobe".
int egprobeMain(int argc, const char* const* argv);

}  // namespace kavro
