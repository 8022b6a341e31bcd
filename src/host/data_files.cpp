/*
 * Probes the disk around the executable's path, which Linux gives through /proc.
 */
#include "host/data_files.h"

#include <system_error>

namespace unitpack::host {

std::filesystem::path dataFileOf(const std::filesystem::path& exe, std::string_view name) {
  std::error_code ec;
  const std::filesystem::path bin = exe.parent_path();
  std::filesystem::path beside = bin / name;
  // Through ec, a failed probe counts as absent instead of throwing.
  if (std::filesystem::exists(beside, ec)) return beside;
  std::filesystem::path installed = bin.parent_path() / "share" / "unitpack" / name;
  if (std::filesystem::exists(installed, ec)) return installed;
  return beside;
}

std::filesystem::path dataFile(std::string_view name) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without a readable link, the bare name resolves against the working directory.
  if (ec) return std::filesystem::path(name);
  return dataFileOf(exe, name);
}

}  // namespace unitpack::host
