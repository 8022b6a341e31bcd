// The mod model over the shared corpus of real mods: the whole of `unitpack
// check` (scan, merge, check every file) beside its floor, reading and
// parsing the same files once. scripts/bench.sh prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "model/graph.h"
#include "model/report.h"
#include "model/table.h"

namespace unitpack {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusMods() {
  const char* named = std::getenv("UNITPACK_CORPUS");
  fs::path corpus = named ? fs::path(named) : fs::path(UNITPACK_BENCH_CORPUS);
  if (!fs::is_directory(corpus)) corpus = "/work/shared/corpus";  // the machine's shared folder
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(corpus / "units", ec)) {
    if (e.is_directory()) out.push_back(e.path());
  }
  return out;
}

std::vector<fs::path> modFiles(const std::vector<fs::path>& mods) {
  std::vector<fs::path> out;
  for (const auto& m : mods) {
    for (const auto& e : fs::recursive_directory_iterator(m)) {
      auto ext = e.path().extension();
      if (e.is_regular_file() && (ext == ".ini" || ext == ".template")) out.push_back(e.path());
    }
  }
  return out;
}

// The floor: every file read and parsed once, on one thread.
void BM_ModReadAndParseCorpus(benchmark::State& state) {
  auto files = modFiles(corpusMods());
  if (files.empty()) return state.SkipWithError("no corpus (set UNITPACK_CORPUS)");
  for (auto _ : state) {
    size_t lines = 0;
    for (const auto& p : files) {
      std::ifstream in(p, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      lines += static_cast<size_t>(model::parseSource(text.str()).lineCount());
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_ModReadAndParseCorpus)->Unit(benchmark::kMillisecond);

// What `unitpack check` does for each mod: scan it, then check every file
// with what it inherits, on every core.
void BM_ModCheckCorpus(benchmark::State& state) {
  auto mods = corpusMods();
  if (mods.empty()) return state.SkipWithError("no corpus (set UNITPACK_CORPUS)");
  size_t findings = 0;
  for (auto _ : state) {
    findings = 0;
    for (const auto& root : mods) {
      model::Mod mod(root);
      mod.scan();
      std::vector<std::pair<const model::Mod*, const model::ModFile*>> all;
      for (const auto* f : mod.files()) all.emplace_back(&mod, f);
      findings += model::checkFiles(all, {}).size();
    }
    benchmark::DoNotOptimize(findings);
  }
  state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(BM_ModCheckCorpus)->Unit(benchmark::kMillisecond);

// What `unitpack table` and `unitpack graph` do for each mod beside the check:
// scan it, then merge every loaded unit for its row, or draw its web as DOT.
void BM_ModTableCorpus(benchmark::State& state) {
  auto mods = corpusMods();
  if (mods.empty()) return state.SkipWithError("no corpus (set UNITPACK_CORPUS)");
  size_t rows = 0;
  for (auto _ : state) {
    rows = 0;
    for (const auto& root : mods) {
      model::Mod mod(root);
      mod.scan();
      rows += model::unitTable(mod).rows.size();
    }
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ModTableCorpus)->Unit(benchmark::kMillisecond);

void BM_ModGraphCorpus(benchmark::State& state) {
  auto mods = corpusMods();
  if (mods.empty()) return state.SkipWithError("no corpus (set UNITPACK_CORPUS)");
  size_t edges = 0;
  for (auto _ : state) {
    edges = 0;
    for (const auto& root : mods) {
      model::Mod mod(root);
      mod.scan();
      auto graph = model::modGraph(mod);
      edges += graph->edges.size();
      benchmark::DoNotOptimize(model::graphDot(*graph));
    }
  }
  state.counters["edges"] = static_cast<double>(edges);
}
BENCHMARK(BM_ModGraphCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace unitpack

namespace unitpack {
namespace {

// The language server's path for one change of a 10,000-line unit: the one
// parse into the model, then the checks on it.
std::string unitOfLines(int most) {
  std::string out =
      "[core]\nname: bench\nprice: 100\nmaxHp: 100\nmass: 100\nradius: 10\n\n"
      "[graphics]\nimage: a.png\n\n[attack]\ncanAttack: true\n\n[movement]\nmovementType: LAND\n\n";
  for (int i = 0, lines = 16; lines < most; ++i, lines += 15) {
    out += "[turret_t" + std::to_string(i) + "]\nx: 0\ny: " + std::to_string(i) +
           "\ncanShoot: true\nprojectile: p1\nbarrelX: 0\nbarrelY: 5\nturnSpeed: 2.5\n\n";
    out += "[action_a" + std::to_string(i) + "]\ntext: 按钮 " + std::to_string(i) +
           "\nprice: 50\nisVisible: if self.hp(lessThan=10)\nbuildSpeed: 2s\n\n";
  }
  return out;
}

std::string tenThousandLineUnit() { return unitOfLines(10000); }

void BM_ModParse10kLines(benchmark::State& state) {
  std::string text = tenThousandLineUnit();
  for (auto _ : state) benchmark::DoNotOptimize(model::readModFile("/bench/u.ini", text));
}
BENCHMARK(BM_ModParse10kLines)->Unit(benchmark::kMillisecond);

void BM_ModCheck10kLines(benchmark::State& state) {
  model::Mod mod("/bench");
  const model::ModFile& f = mod.update("/bench/u.ini", tenThousandLineUnit());
  for (auto _ : state) benchmark::DoNotOptimize(model::checkFile(mod, f));
}
BENCHMARK(BM_ModCheck10kLines)->Unit(benchmark::kMillisecond);

// A keystroke's parse of a 100,000-line unit: one value changed in the
// middle, the file's last parse given, so the sections before and after the
// edit are carried over (moved, for those after it) rather than read again.
void BM_ModReparseAfterEdit100kLines(benchmark::State& state) {
  std::string texts[2] = {unitOfLines(100000), {}};
  texts[1] = texts[0];
  size_t at = texts[1].find("y: ", texts[1].size() / 2) + 3;
  texts[1].insert(at, "1");
  model::SourceFile last = model::parseSource(texts[0]);
  size_t i = 0;
  for (auto _ : state) {
    model::SourceFile next = model::parseSource(texts[++i % 2], &last);
    last = std::move(next);
  }
  state.counters["read"] = static_cast<double>(last.sectionsRead());
}
BENCHMARK(BM_ModReparseAfterEdit100kLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace unitpack
