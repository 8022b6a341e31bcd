// floor_archive ZIP: the start-up floor as a whole process: opens the package
// archive and reads its directory, as any one-shot command must at least do.
#include <zip.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int error = 0;
  zip_t* z = zip_open(argv[1], ZIP_RDONLY, &error);
  if (!z) return 2;
  std::printf("%lld entries\n", static_cast<long long>(zip_get_num_entries(z, 0)));
  zip_close(z);
  return 0;
}
