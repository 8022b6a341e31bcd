// The reports written a file at a time: the JSON is the text a whole dump(2)
// would be, and the findings come in file order whatever thread checks them.
#include "model/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "model/mod_fixture.h"

namespace unitpack::model {
namespace {

using ordered_json = nlohmann::ordered_json;

TEST(JsonArrayWriter, WritesWhatAWholeDumpWrites) {
  const ordered_json elements = ordered_json::parse(R"([
    {"file": "a b\\c.ini", "line": 1, "message": "引号 \" 和\ttab\u0001", "nested": {"list": [1, [], {}], "none": null}},
    "text",
    [1, 2.5, true],
    {}
  ])");
  struct Case {
    const char* name;
    ordered_json document;  // the array at `path` left empty
    std::string key;
    ordered_json::json_pointer path;
  };
  const Case cases[] = {
      {"the last key at the top", ordered_json::parse(R"({"files": 2, "diagnostics": []})"), "diagnostics",
       ordered_json::json_pointer("/diagnostics")},
      {"deep, with keys after it",
       ordered_json::parse(R"({"runs": [{"tool": {"results": []}, "results": []}], "z": 1})"), "results",
       ordered_json::json_pointer("/runs/0/results")},
  };
  for (const auto& c : cases) {
    for (size_t count : {0u, 1u, 4u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(count) + " elements");
      ordered_json whole = c.document;
      std::ostringstream out;
      JsonArrayWriter writer(out, c.document, c.key);
      for (size_t i = 0; i < count; ++i) {
        whole[c.path].push_back(elements[i]);
        writer.add(elements[i]);
      }
      writer.finish();
      EXPECT_EQ(out.str(), whole.dump(2) + "\n");
    }
  }
  std::ostringstream out;
  EXPECT_THROW(JsonArrayWriter(out, ordered_json::parse(R"({"a": [1]})"), "a"), std::logic_error);
}

class Reports : public ::testing::Test {
 protected:
  Reports() {
    for (int i = 0; i < 12; ++i) {
      // Every other file finds something: a key the game does not read, on line i + 3.
      fixture_.write("u" + std::to_string(10 + i) + ".ini", "[core]\ndont_load: true\n" +
                                                                std::string(static_cast<size_t>(i), '\n') +
                                                                (i % 2 ? "maxHP: 1\n" : ""));
    }
    mod_.scan(2);
    for (const auto* f : mod_.files()) files_.emplace_back(&mod_, f);
  }
  testing::ModFixture fixture_;
  Mod mod_{fixture_.root()};
  std::vector<std::pair<const Mod*, const ModFile*>> files_;
};

TEST_F(Reports, FindingsComeInFileOrderOnAnyNumberOfThreads) {
  ASSERT_EQ(files_.size(), 12u);
  for (unsigned threads : {1u, 4u, 16u}) {
    SCOPED_TRACE(threads);
    std::vector<size_t> order;
    checkFiles(files_, {}, threads, [&](size_t index, const std::vector<Finding>& found) {
      order.push_back(index);
      for (const auto& f : found) EXPECT_EQ(f.file, files_[index].second);
      EXPECT_EQ(found.size(), index % 2);
    });
    std::vector<size_t> expected(files_.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
  }
}

// The file whose turn it is gives each section's findings as they come; a
// file checked ahead of its turn gives them at once when its turn comes.
TEST(CheckFiles, BatchesPassStraightThroughInFileOrder) {
  testing::ModFixture fixture;
  const std::string three = "[core]\ndont_load: true\nmaxHP: 1\n[turret_a]\nmaxHP: 1\n[turret_b]\nmaxHP: 1\n";
  fixture.write("a.ini", three);
  fixture.write("b.ini", "[core]\ndont_load: true\n");
  fixture.write("c.ini", three);
  Mod mod(fixture.root());
  mod.scan(2);
  std::vector<std::pair<const Mod*, const ModFile*>> files;
  for (const auto* f : mod.files()) files.emplace_back(&mod, f);
  ASSERT_EQ(files.size(), 3u);
  for (unsigned threads : {1u, 3u, 16u}) {
    SCOPED_TRACE(threads);
    std::vector<size_t> indices, found(3), batches(3);
    checkFiles(files, {}, threads, [&](size_t index, std::vector<Finding>&& batch) {
      indices.push_back(index);
      ++batches[index];
      found[index] += batch.size();
    });
    EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
    EXPECT_EQ(found, (std::vector<size_t>{3, 0, 3}));
    EXPECT_EQ(batches[0], 3u) << "the first file's turn is there from the start";
    EXPECT_EQ(batches[1], 1u) << "a file that finds nothing gives one empty batch";
    EXPECT_GE(batches[2], 1u);
    if (threads == 1) {
      EXPECT_EQ(batches[2], 3u) << "one thread checks each file in its turn";
    }
    // A failure in the middle of a file stops the batches there.
    size_t given = 0;
    EXPECT_THROW(checkFiles(files, {}, threads,
                            [&](size_t, std::vector<Finding>&&) {
                              if (++given == 2) throw std::runtime_error("disk full");
                            }),
                 std::runtime_error);
    EXPECT_EQ(given, 2u);
  }
}

// Workers go only so far ahead of the file being written: with many more
// files than that and a writer held up at the first, every file still comes,
// in order, and a failure there wakes the workers that wait for room.
TEST(CheckFiles, ASlowWriterHoldsTheWorkersBackWithoutStoppingThem) {
  testing::ModFixture fixture;
  for (int i = 0; i < 400; ++i)
    fixture.write("u" + std::to_string(1000 + i) + ".ini", "[core]\ndont_load: true\nmaxHP: 1\n");
  Mod mod(fixture.root());
  mod.scan(2);
  std::vector<std::pair<const Mod*, const ModFile*>> files;
  for (const auto* f : mod.files()) files.emplace_back(&mod, f);
  ASSERT_EQ(files.size(), 400u);
  auto holdUpTheFirst = [](size_t index) {
    if (index == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  std::vector<size_t> order;
  checkFiles(files, {}, 2, [&](size_t index, std::vector<Finding>&& found) {
    holdUpTheFirst(index);
    EXPECT_EQ(found.size(), 1u);
    order.push_back(index);
  });
  ASSERT_EQ(order.size(), files.size());
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  size_t given = 0;
  EXPECT_THROW(checkFiles(files, {}, 2,
                          [&](size_t index, std::vector<Finding>&&) {
                            ++given;
                            holdUpTheFirst(index);
                            throw std::runtime_error("disk full");
                          }),
               std::runtime_error);
  EXPECT_EQ(given, 1u);
}

TEST_F(Reports, AOneShotCheckFindsTheSameAndKeepsNoSectionMemos) {
  auto described = [](const std::vector<Finding>& found) {
    std::string out;
    for (const auto& f : found)
      out += std::string(codeId(f.code)) + " " + std::to_string(f.span.line) + " " + f.en + "\n";
    return out;
  };
  for (const auto& [mod, file] : files_) {
    SCOPED_TRACE(file->path().filename().string());
    std::string dropped = described(checkFile(*mod, *file, {}, SectionMemos::Drop));
    for (const auto& s : file->source.sections) EXPECT_EQ(s.memo, nullptr);
    EXPECT_EQ(dropped, described(checkFile(*mod, *file)));
    for (const auto& s : file->source.sections) EXPECT_NE(s.memo, nullptr);
    EXPECT_EQ(dropped, described(checkFile(*mod, *file, {}, SectionMemos::Drop))) << "the kept memos are read";
  }
}

TEST_F(Reports, AFailureWhileWritingStopsTheCheckAndIsThrown) {
  size_t given = 0;
  auto failing = [&](size_t index, const std::vector<Finding>&) {
    ++given;
    if (index == 3) throw std::runtime_error("disk full");
  };
  EXPECT_THROW(checkFiles(files_, {}, 4, failing), std::runtime_error);
  EXPECT_EQ(given, 4u);  // nothing is given after the failure
}

TEST_F(Reports, CheckJsonIsTheDumpOfTheWholeReport) {
  std::ostringstream out;
  CheckJson report(out, files_.size(), true);
  checkFiles(files_, {}, 4, [&](size_t index, const std::vector<Finding>& found) {
    report.add("dir/" + files_[index].second->path().filename().string(), found);
  });
  report.finish();
  auto whole = ordered_json::parse(out.str());
  EXPECT_EQ(out.str(), whole.dump(2) + "\n");
  EXPECT_EQ(whole["files"], 12);
  ASSERT_EQ(whole["diagnostics"].size(), 6u);
  const auto& second = whole["diagnostics"][0];  // the second file, a blank line down
  EXPECT_EQ(second["file"], "dir/u11.ini");
  EXPECT_EQ(second["line"], 4);
  EXPECT_EQ(second["code"], "unknown-key");
  EXPECT_NE(second["message"].get<std::string>().find("maxHP"), std::string::npos);
}

}  // namespace
}  // namespace unitpack::model
