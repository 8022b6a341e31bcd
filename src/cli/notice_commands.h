// `unitpack notice …`: run the scripts beside the archive (init, update) and
// wait for their notices; make a publisher key and sign notice texts.
#pragma once

#include <iosfwd>
#include <string>

#include "cli/session.h"

namespace CLI {
class App;
}

namespace unitpack::cli {

struct NoticeArgs {
  std::string secretOut;   // keygen --out
  std::string secretKey;   // sign --key
  std::string scriptFile;  // sign SCRIPT_FILE
  CLI::App* init = nullptr;
  CLI::App* update = nullptr;
  CLI::App* keygen = nullptr;
  CLI::App* sign = nullptr;
};

// Adds `notice` and its subcommands to the command line.
CLI::App* addNoticeCommand(CLI::App& app, NoticeArgs& args);

int noticeCommand(const CommonOptions& options, const NoticeArgs& args, std::ostream& out, std::ostream& err);

}  // namespace unitpack::cli
