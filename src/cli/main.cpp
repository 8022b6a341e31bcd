// The `unitpack` executable.
#include <iostream>

#include "cli/app.h"

int main(int argc, char** argv) { return unitpack::cli::run(argc, argv, std::cout, std::cerr); }
