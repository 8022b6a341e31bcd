#include "host/preferences.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sstream>
#include <unistd.h>

namespace unitpack::host {

namespace fs = std::filesystem;

std::string writeFileAtomically(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  fs::path dir = file.parent_path();
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) return "cannot create folder " + dir.string() + ": " + ec.message();
  std::string tmpl = (dir.empty() ? fs::path(".") : dir).string() + "/." + file.filename().string() + ".XXXXXX";
  std::string tmp = tmpl;
  int fd = mkstemp(tmp.data());
  if (fd < 0) return "cannot create a temporary file beside " + file.string() + ": " + std::strerror(errno);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return "cannot write " + tmp + ": " + why;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Keep the mode of the file we replace; a new file gets the usual 0644.
  struct stat st {};
  mode_t mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return "cannot flush " + tmp + ": " + std::strerror(errno);
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return "cannot replace " + file.string() + ": " + why;
  }
  return {};
}

fs::path Preferences::defaultFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  fs::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    base = ".";
  }
  return base / "unitpack" / "preferences.json";
}

Preferences::Preferences(fs::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  if (!in && !in.eof()) {
    loadProblem_ = file_.string() + ": cannot read the preferences file";
    return;
  }
  auto parsed = nlohmann::json::parse(buf.str(), nullptr, false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    values_ = std::move(parsed);
    stored_ = true;
    return;
  }
  fs::path aside = file_.string() + ".corrupt";
  fs::rename(file_, aside, ec);
  loadProblem_ = file_.string() + ": the preferences file is not a JSON object; " +
                 (ec ? "it will be replaced" : "moved it to " + aside.string() + " and started afresh");
}

std::optional<int> Preferences::getInt(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int>();
}

bool Preferences::store() {
  if (file_.empty()) return true;
  lastError_ = writeFileAtomically(file_, values_.dump(2) + "\n");
  stored_ = lastError_.empty();
  return stored_;
}

Preferences::Edit& Preferences::Edit::putInt(const std::string& key, int value) {
  puts_[key] = value;
  return *this;
}

Preferences::Edit& Preferences::Edit::putString(const std::string& key, const std::string& value) {
  puts_[key] = value;
  return *this;
}

bool Preferences::Edit::commit() {
  bool changed = false;
  for (auto& [k, v] : puts_.items()) {
    auto it = prefs_.values_.find(k);
    if (it != prefs_.values_.end() && *it == v) continue;
    prefs_.values_[k] = v;
    changed = true;
  }
  puts_ = nlohmann::json::object();
  // As the host does, a commit that changes nothing leaves the file alone
  // (every load stores the package's version stamp).
  if (!changed && prefs_.stored_) return true;
  return prefs_.store();
}

}  // namespace unitpack::host
