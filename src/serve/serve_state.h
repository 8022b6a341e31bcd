// What `unitpack serve` keeps between its runs on a mod, in its own state
// folder and never in the mod: the last run's address (its port and token,
// so that a page still open reconnects to the next run when that port is
// free) and the drafts, the unsaved text of the files a page edits, which a
// restarted server offers again. The folder is STATE/serve/<hash of the mod's
// path>, made readable by its owner only; STATE is $XDG_STATE_HOME/unitpack
// or ~/.local/state/unitpack.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unitpack::serve {

struct Draft {
  std::string path;  // relative to the mod, with '/'
  std::string base;  // the stamp of the file's text the edits were made on
  std::string text;  // the whole text, as it would be saved
};

class ServeState {
 public:
  // `stateDir` empty: nothing is kept (a server run by a test).
  ServeState(const std::filesystem::path& stateDir, const std::filesystem::path& modRoot);

  struct Address {
    int port = 0;
    std::string token;
  };
  std::optional<Address> lastAddress() const;
  void keepAddress(int port, const std::string& token) const;

  // The drafts kept for the mod, in no particular order.
  std::vector<Draft> drafts() const;
  // Keeps a draft in place of the file's last one; false with `error` when it cannot be written.
  bool keepDraft(const Draft& draft, std::string& error) const;
  void dropDraft(std::string_view path) const;

 private:
  std::filesystem::path draftFile(std::string_view path) const;
  bool write(const std::filesystem::path& file, const std::string& bytes, std::string& error) const;

  std::filesystem::path dir_;
};

// $XDG_STATE_HOME/unitpack, else ~/.local/state/unitpack; empty without either.
std::filesystem::path defaultStateDir();

}  // namespace unitpack::serve
