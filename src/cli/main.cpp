// The `unitpack` executable.
#include <cstdlib>
#include <iostream>

#include "cli/app.h"
#include "cli/session.h"

int main(int argc, char** argv) {
  // With TZ unset the C library looks at /etc/localtime again at every time
  // conversion, which reading the package archive's directory makes once per
  // entry; named, the same zone is read once.
  ::setenv("TZ", ":/etc/localtime", 0);
  unitpack::cli::endSessionsWithTheProcess();
  return unitpack::cli::run(argc, argv, std::cout, std::cerr);
}
