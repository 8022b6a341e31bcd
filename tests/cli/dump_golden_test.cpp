// Everything the package registers, as `unitpack dump` prints it, held against
// the golden file tests/golden/dump.json. A change that alters what the package
// registers refreshes the file on purpose with `make golden` and commits it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/run_cli.h"
#include "support/scratch_dir.h"

namespace unitpack {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(DumpGolden, DumpIsByteIdenticalToTheGoldenFile) {
  testing::ScratchDir dir("unitpack-golden");
  auto r = testing::runCli({"--package", UNITPACK_TEST_ARCHIVE, "--prefs", (dir / "prefs.json").string(), "dump"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string golden = readFile(UNITPACK_SOURCE_DIR "/tests/golden/dump.json");
  ASSERT_FALSE(golden.empty()) << "tests/golden/dump.json is missing (make golden writes it)";
  // Compare line by line first, so that a failure names the first line that differs.
  std::istringstream got(r.out), want(golden);
  std::string g, w;
  for (int line = 1; std::getline(want, w); ++line) {
    ASSERT_TRUE(std::getline(got, g)) << "dump ends before line " << line << " of the golden file";
    ASSERT_EQ(g, w) << "line " << line << " differs from tests/golden/dump.json";
  }
  EXPECT_EQ(r.out, golden);
}

}  // namespace
}  // namespace unitpack
