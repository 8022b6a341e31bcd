#include "host/archive.h"

#include <unistd.h>
#include <zip.h>
#include <stdexcept>

#include "host/data_files.h"
#include "host/text.h"

namespace unitpack::host {

namespace {

constexpr zip_uint64_t kMaxEntryBytes = zip_uint64_t{64} << 20;

// Entries the package reads as text: they must be UTF-8.
bool isTextEntry(std::string_view name) {
  for (std::string_view ext : {".txt", ".lua", ".json", ".ini", ".toml", ".md"}) {
    if (name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext) return true;
  }
  return false;
}

}  // namespace

// Owns the open archive: a constructor that throws after zip_open (a damaged
// archive) still closes it, since the member is destroyed then.
struct Archive::Impl {
  zip_t* zip = nullptr;
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (zip) zip_discard(zip);
  }
};

Archive::Archive(const std::filesystem::path& zipFile) : file_(zipFile), impl_(std::make_unique<Impl>()) {
  int error = 0;
  // No ZIP_CHECKCONS: every entry is read through below, which finds what its
  // check of the local headers would, without reading each header twice.
  impl_->zip = zip_open(zipFile.c_str(), ZIP_RDONLY, &error);
  if (!impl_->zip) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    throw std::runtime_error(zipFile.string() + ": cannot open the package archive: " + why);
  }
  if (auto damage = firstDamage()) {
    // The destructor does not run for a constructor that throws: close it here.
    zip_discard(impl_->zip);
    impl_->zip = nullptr;
    throw std::runtime_error(zipFile.string() + ": the package archive is damaged: " + *damage +
                             " (make builds it again)");
  }
}

std::optional<std::string> Archive::firstDamage() const {
  for (const auto& name : entries()) {
    if (!name.empty() && name.back() == '/') continue;  // a folder
    auto bytes = read(name);
    if (!bytes) return name + " cannot be read (a bad checksum, a cut-off entry or over 64 MiB)";
    if (isTextEntry(name)) {
      if (auto bad = firstInvalidUtf8(*bytes)) {
        return name + ":" + std::to_string(bad->line) + ":" + std::to_string(bad->column) + " is not UTF-8 text";
      }
    }
  }
  return std::nullopt;
}

Archive::~Archive() = default;

std::optional<std::string> Archive::read(const std::string& path) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(impl_->zip, path.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  if (st.size > kMaxEntryBytes) return std::nullopt;  // no real entry is that large: a zip bomb
  zip_file_t* f = zip_fopen(impl_->zip, path.c_str(), 0);
  if (!f) return std::nullopt;
  std::string bytes(st.size, '\0');
  zip_int64_t n = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
  zip_fclose(f);
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) return std::nullopt;
  return bytes;
}

bool Archive::contains(const std::string& path) const { return zip_name_locate(impl_->zip, path.c_str(), 0) >= 0; }

std::vector<std::string> Archive::entries() const {
  std::vector<std::string> names;
  zip_int64_t n = zip_get_num_entries(impl_->zip, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    if (const char* name = zip_get_name(impl_->zip, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
  }
  return names;
}

std::filesystem::path Archive::defaultFile() { return dataFile("unitpack.zip"); }

}  // namespace unitpack::host
