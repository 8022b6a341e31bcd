// floor_lines FOLDER...: the floor of checking mods as a whole process: walks
// each folder as a check does (hidden folders skipped), reads every unit and
// template file and splits it into lines, and prints how many lines it read.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  size_t lines = 0;
  std::string text;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(argv[i], fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (it->is_directory(ec) && it->path().filename().string().rfind('.', 0) == 0) {
        it.disable_recursion_pending();
        continue;
      }
      const std::string ext = it->path().extension().string();
      if (!it->is_regular_file(ec) || (ext != ".ini" && ext != ".template")) continue;
      std::FILE* f = std::fopen(it->path().c_str(), "rb");
      if (!f) return 2;
      text.clear();
      char piece[1 << 16];
      for (size_t n; (n = std::fread(piece, 1, sizeof piece, f)) > 0;) text.append(piece, n);
      std::fclose(f);
      for (size_t at = 0; at < text.size();) {
        size_t stop = text.find_first_of("\r\n", at);
        if (stop == std::string::npos) stop = text.size();
        const std::string_view line(text.data() + at, stop - at);
        lines += !line.empty() || stop < text.size();
        at = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
      }
    }
  }
  std::printf("%zu\n", lines);
  return 0;
}
