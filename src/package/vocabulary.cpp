// The node vocabularies, compiled in from src/package/vocabulary/<node>.toml.
//
// vocabulary/gen.py turns the data files into vocabulary_tables.inc at build
// time; this file gives the tables their place behind vocabulary.h.
#include "package/vocabulary.h"

namespace unitpack::package {

#include "vocabulary_tables.inc"

}  // namespace unitpack::package
