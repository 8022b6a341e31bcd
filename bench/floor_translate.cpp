// floor_translate TABLE FILE: the translate floor as a whole process. Reads the
// translation table (written by scripts/bench_inputs.py from `unitpack dump`:
// one entry a line, fields split by tabs, list items by \x1f) and the file, and
// writes the file into Chinese on standard output.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "floor.h"

namespace {

std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t at = s.find(by, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

std::string readAll(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  std::string out;
  char piece[1 << 16];
  for (size_t n; (n = std::fread(piece, 1, sizeof piece, f)) > 0;) out.append(piece, n);
  std::fclose(f);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: floor_translate TABLE FILE\n";
    return 2;
  }
  std::vector<floorloop::KeyEntry> keys;
  std::vector<floorloop::ValueEntry> values;
  std::istringstream table(readAll(argv[1]));
  for (std::string line; std::getline(table, line);) {
    auto f = split(line, '\t');
    if (f[0] == "K" && f.size() == 4) keys.push_back({f[2], f[3], f[1] == "1"});
    if (f[0] == "V" && f.size() == 5) {
      floorloop::ValueEntry v;
      v.keyRegex = f[1] == "1";
      v.valueWords = f[2] == "1";
      v.keys = split(f[3], '\x1f');
      for (const auto& p : split(f[4], '\x1f')) {
        size_t colon = p.find(':');
        if (colon != std::string::npos) v.pairs.emplace_back(p.substr(0, colon), p.substr(colon + 1));
      }
      values.push_back(std::move(v));
    }
  }
  floorloop::Table t(keys, values);
  std::string text = readAll(argv[2]);
  t.translate(text, [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  return 0;
}
