// floor_copy FILE: the plain-copy floor as a whole process: reads the file and
// writes its bytes to standard output.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 2;
  std::string text;
  char piece[1 << 16];
  for (size_t n; (n = std::fread(piece, 1, sizeof piece, f)) > 0;) text.append(piece, n);
  std::fclose(f);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
