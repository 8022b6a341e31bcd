// Figures for the editor engine, each beside a naive baseline doing the same
// work: std::regex compiled per rule and linear scans over the registry.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <regex>

#include "engine/engine.h"
#include "engine/translator.h"
#include "package/open.h"

namespace {

using namespace unitpack;

// Each construction opens the package archive anew and keeps only the host, so timing one object
// times one load.
struct Loaded {
  std::unique_ptr<host::Host> host;
  Loaded() {
    package::OpenOptions o;
    o.archive = std::filesystem::path(UNITPACK_BENCH_ARCHIVE);
    host = package::open(std::move(o)).host;
  }
};

// Opened at the first call and then shared. The static engines and translator built from its
// registry finish construction after it, so they are destroyed before it.
const Loaded& loaded() {
  static const Loaded l;
  return l;
}

// A unit file of about `lines` lines: sections of every kind with their keys and values.
std::string unitFile(size_t lines) {
  const auto& reg = loaded().host->registry();
  std::vector<std::pair<std::string, std::vector<std::string>>> sections;
  for (const auto& n : reg.nodes()) {
    std::string header = n.english;
    // Turns an expression header into a literal one: "a_.*" becomes "a_x", which round 0 below
    // writes as "[a_x0]". Only the first ".*" is replaced.
    if (auto star = header.find(".*"); star != std::string::npos) header.replace(star, 2, "x");
    std::vector<std::string> keys;
    for (const auto& s : reg.nodeKeywordSets()) {
      if (s.node != n.name || s.rule != "\\s") continue;
      for (const auto& e : s.entries) {
        auto f = host::parseRecord(e.text);
        if (f && f->title) keys.push_back(*f->title);
      }
    }
    sections.emplace_back("[" + header + "]", keys);
  }
  std::string out;
  // The seed is fixed and the C++ standard sets mt19937's sequence, so the same registry and line
  // count yield the same text in every run.
  std::mt19937 rng(7);
  size_t written = 0, round = 0;
  // The count is checked between rounds only, so the text can run past `lines` by up to one round.
  // Progress needs at least one node in the registry.
  while (written < lines) {
    for (const auto& [header, keys] : sections) {
      out += header.substr(0, header.size() - 1) + std::to_string(round) + "]\n";
      ++written;
      // At most 25 keys a section, starting one key later each round: of 30 keys, round 0 takes 0
      // to 24 and round 10 takes 10 to 29, then 0 to 4.
      for (size_t i = 0; i < keys.size() && i < 25; ++i) {
        const char* values[] = {"true", "false", "12", "1.5", "SHARED:beam.png", "if self.hp(lessThan=10)"};
        out += keys[(i + round) % keys.size()] + ": " + values[rng() % 6] + "\n";
        ++written;
      }
      out += "\n";
      ++written;
    }
    ++round;
  }
  return out;
}

struct Position {
  int line;
  size_t column;
};

std::vector<Position> randomPositions(const engine::Document& doc, size_t n) {
  std::mt19937 rng(42);
  std::vector<Position> out;
  while (out.size() < n) {
    int line = static_cast<int>(rng() % static_cast<unsigned>(doc.lineCount()));
    size_t len = engine::codePointCount(doc.line(line).text);
    // Columns count code points and include the place after the last one: a line of five gives 0
    // to 5.
    out.push_back({line, len == 0 ? 0 : rng() % (len + 1)});
  }
  return out;
}

void BM_PackageLoad(benchmark::State& state) {
  for (auto _ : state) {
    // The object dies at the end of each pass, so the figure includes its destruction.
    Loaded l;
    benchmark::DoNotOptimize(l.host.get());
  }
}
BENCHMARK(BM_PackageLoad)->Unit(benchmark::kMillisecond);

void BM_Complete(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles on an
  // iteration count; the setup then runs once, outside the timed loop.
  static const engine::Engine engine(loaded().host->registry());
  static const engine::Document doc(unitFile(10000));
  static const auto positions = randomPositions(doc, 1000);
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = positions[i++ % positions.size()];
    benchmark::DoNotOptimize(engine.complete(doc, p.line, p.column, true));
  }
  state.SetLabel("one query, 10,000-line file");
}
BENCHMARK(BM_Complete);

// The naive way: every rule and prefix compiled with std::regex at each query.
void BM_CompleteNaive(benchmark::State& state) {
  const auto& reg = loaded().host->registry();
  // The same seeds as in BM_Complete give the same text and positions, so both benchmarks are
  // asked the same queries.
  static const engine::Document doc(unitFile(10000));
  static const auto positions = randomPositions(doc, 1000);
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = positions[i++ % positions.size()];
    // The column counts code points while substr counts bytes, hence the conversion. The unchecked
    // dereference relies on randomPositions never drawing a column past the line's end.
    std::string before = doc.line(p.line).text.substr(0, *engine::byteOffsetOfColumn(doc.line(p.line).text, p.column));
    std::string section;
    for (int l = p.line; l >= 0; --l) {
      if (doc.line(l).kind == engine::Document::LineKind::Header) {
        section = doc.line(l).text.substr(1, doc.line(l).text.size() - 2);
        break;
      }
    }
    std::string node;
    for (const auto& n : reg.nodes()) {
      if (!n.headerForm &&
          (std::regex_match(section, std::regex(n.english)) || std::regex_match(section, std::regex(n.chinese)))) {
        node = n.name;
        break;
      }
    }
    size_t count = 0;
    for (const auto& s : reg.nodeKeywordSets()) {
      if (s.node != node) continue;
      // A bare "\s" rule stands for a word being typed at the start of the line: "  max" fits,
      // "maxHp: t" does not.
      std::string rule = s.rule == "\\s" ? "^\\s*\\S*$" : s.rule;
      if (std::regex_search(before, std::regex(rule))) count += s.entries.size();
    }
    for (const auto& s : reg.globalKeywordSets()) {
      if (!s.prefix) {
        count += s.entries.size();
        continue;
      }
      std::string pattern;
      // The prefix is literal text, so characters special to a regex are escaped: "self." becomes
      // "self\." and, with the tail added below, fits "if self.h" but not "if self. h".
      for (char c : *s.prefix) pattern += std::strchr(".^$|()[]{}*+?\\", c) ? std::string("\\") + c : std::string(1, c);
      if (std::regex_search(before, std::regex(pattern + "\\S*$"))) count += s.entries.size();
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel("one query, 10,000-line file");
}
BENCHMARK(BM_CompleteNaive);

void BM_Details(benchmark::State& state) {
  static const engine::Engine engine(loaded().host->registry());
  const char* keys[][2] = {{"core", "maxHp"},
                           {"core", "builtFrom_3_name"},
                           {"turret", "barrelX"},
                           {"action", "text_en"},
                           {"projectile", "directDamage"}};
  size_t i = 0;
  for (auto _ : state) {
    // The divisor repeats the number of rows in `keys`, so the two must change together.
    const auto* k = keys[i++ % 5];
    benchmark::DoNotOptimize(engine.details(k[0], k[1]));
  }
}
BENCHMARK(BM_Details);

void BM_DetailsNaive(benchmark::State& state) {
  const auto& reg = loaded().host->registry();
  const char* keys[][2] = {{"core", "maxHp"},
                           {"core", "builtFrom_3_name"},
                           {"turret", "barrelX"},
                           {"action", "text_en"},
                           {"projectile", "directDamage"}};
  size_t i = 0;
  for (auto _ : state) {
    const auto* k = keys[i++ % 5];
    const host::DetailsRecord* found = nullptr;
    // Exact entries win over expressions. This scan runs on after a hit and keeps the last exact
    // match, while the pass below keeps the first expression that fits.
    for (const auto& d : reg.details()) {
      if (d.node == k[0] && !d.regex && d.key == k[1]) found = &d;
    }
    for (const auto& d : reg.details()) {
      if (!found && d.node == k[0] && d.regex && std::regex_match(k[1], std::regex(d.key))) found = &d;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_DetailsNaive);

const std::string& megabyte() {
  static const std::string text = [] {
    std::string t;
    while (t.size() < (1 << 20)) t += unitFile(2000);
    // Cuts after the last newline at or before offset 1 << 20, so no line is split.
    return t.substr(0, t.rfind('\n', 1 << 20) + 1);
  }();
  return text;
}

void BM_TranslateRoundTrip(benchmark::State& state) {
  static const engine::Translator translator(loaded().host->registry());
  for (auto _ : state) {
    std::string zh = translator.text(megabyte(), engine::Direction::ToChinese);
    benchmark::DoNotOptimize(translator.text(zh, engine::Direction::ToEnglish));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * megabyte().size()));
  state.SetLabel("1 MB to Chinese and back");
}
BENCHMARK(BM_TranslateRoundTrip)->Unit(benchmark::kMillisecond);

void BM_CopyBytes(benchmark::State& state) {
  for (auto _ : state) {
    std::string copy = megabyte();  // NOLINT(performance-unnecessary-copy-initialization): the copy is timed
    std::string again = copy;
    benchmark::DoNotOptimize(again.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * megabyte().size()));
  state.SetLabel("1 MB copied twice");
}
BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond);

// The naive way on a 16 KB slice (the whole megabyte takes minutes): each line's
// key looked up by a scan, regular-expression entries compiled at each use.
void BM_TranslateNaive(benchmark::State& state) {
  const auto& reg = loaded().host->registry();
  // Whole lines only, so the slice ends with a newline and the search for one in the loop below
  // cannot fail.
  static const std::string slice = megabyte().substr(0, megabyte().rfind('\n', 16384) + 1);
  for (auto _ : state) {
    std::string out;
    size_t start = 0;
    while (start < slice.size()) {
      size_t nl = slice.find('\n', start);
      std::string line = slice.substr(start, nl - start);
      auto colon = line.find(':');
      std::string key = colon == std::string::npos ? line : line.substr(0, colon);
      // Leaving at an exact hit matters, as `key` then holds Chinese and later entries would be
      // compared with that. An expression that fits ends the scan with the key unchanged.
      for (const auto& k : reg.keyTranslations()) {
        if (!k.regex && k.english == key) {
          key = k.chinese;
          break;
        }
        if (k.regex && std::regex_match(key, std::regex(k.english))) break;
      }
      out += key + (colon == std::string::npos ? "" : line.substr(colon)) + "\n";
      start = nl + 1;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * slice.size()));
  state.SetLabel("16 KB to Chinese only");
}
BENCHMARK(BM_TranslateNaive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
