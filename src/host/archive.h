// The package archive: a zip file whose entries are the package's data files
// under their archive paths ("其他/使用方法.txt", "shared/beam.png").
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace unitpack::host {

class Archive {
 public:
  // Opens the zip and checks every entry (its checksum; a text entry is UTF-8);
  // throws std::runtime_error naming the file, and the entry, when it cannot.
  explicit Archive(const std::filesystem::path& zipFile);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // readZipFile: the whole content of one entry, nullopt when it is absent
  // (or cannot be read, or is over 64 MiB).
  std::optional<std::string> read(const std::string& path) const;
  bool contains(const std::string& path) const;
  std::vector<std::string> entries() const;
  const std::filesystem::path& file() const { return file_; }

  // unitpack.zip beside the running executable, or in ../share/unitpack (host/data_files.h).
  static std::filesystem::path defaultFile();

 private:
  std::optional<std::string> firstDamage() const;
  std::filesystem::path file_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace unitpack::host
