// Test support: the real unitpack executable run as a child process under
// resource limits (address space, processor time, open files), its output
// captured, so that a test asserts a bound by the limit the child lives
// under, never by timing it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace unitpack::testing {

struct Bounds {
  size_t addressSpace = 0;  // bytes (RLIMIT_AS); 0: none. Not set under the address sanitizer, which reserves terabytes
  int cpuSeconds = 0;       // RLIMIT_CPU, a guard against a run that never ends; 0: none
  int openFiles = 0;        // RLIMIT_NOFILE; 0: as it is
  size_t data = 0;          // bytes of heap and private writable mappings (RLIMIT_DATA); 0: none. Not set where
                            // RLIMIT_AS is not (the address sanitizer's shadow counts against it)
};

struct BoundedResult {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out, err;          // each kept up to its first 4 MiB
  size_t outBytes = 0;           // all that was written to standard output
  std::string outEnd;            // the last 64 KiB of standard output
  long peakResidentKb = 0;       // the program's largest resident set (VmHWM) while it ran
  std::string describe() const;  // how it ended, and the end of its stderr, for a failed expectation
};

// Whether RLIMIT_AS bounds a child in this build (not under the address sanitizer).
bool addressSpaceIsBounded();

// Runs the unitpack executable of this build with `args`, `input` on its standard input.
BoundedResult runBounded(const std::vector<std::string>& args, const Bounds& bounds, const std::string& input = "");

}  // namespace unitpack::testing
