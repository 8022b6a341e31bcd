/*
 * Runs the scripts that sit beside the package archive, and makes keys and signed documents for
 * publishers. addNoticeCommand declares the subcommands and ties their handles and option values
 * to a NoticeArgs; once the command line is parsed, noticeCommand asks those handles which
 * subcommand was given and passes the matching fields to a helper. The same NoticeArgs must
 * therefore stay in place through the parse and be the one given to noticeCommand. The helpers
 * throw UsageError for bad input and return 0 otherwise.
 */
#include "cli/notice_commands.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <ostream>

#include "cli/arguments.h"
#include "host/files.h"
#include "host/script.h"
#include "host/signature.h"

namespace unitpack::cli {

namespace {

// How long `notice init|update` waits for the answers before it gives up.
constexpr std::chrono::seconds kNoticeWait{60};

// The session is opened without loading the package: it supplies the host and the archive's
// folder, where the name "init" leads to init.lua. A request that gets no answer in time is logged
// and the exit code is still 0. finish() comes last, so that with --json the events shown during
// the wait are in the printed value.
int runHostScript(const CommonOptions& options, const std::string& name, std::ostream& out, std::ostream& err) {
  Session session(options, out, err, {}, {}, /*loadPackage=*/false);
  auto script = session.packageFile().parent_path() / (name + ".lua");
  std::error_code ec;
  // With `ec` a failed lookup gives false instead of throwing, so a missing script and a folder of
  // that name both end in the message below.
  if (!std::filesystem::is_regular_file(script, ec)) {
    throw UsageError{script.string() + ": script not found beside the package archive"};
  }
  session.host().runScriptFile(script);
  if (!session.host().waitForRequests(kNoticeWait)) {
    session.host().log(name + ": no answer within " + std::to_string(kNoticeWait.count()) + " s; given up");
  }
  session.finish();
  return 0;
}

// The public key is printed only after the secret key is on disk, so a failed write never leaves a
// publisher with a public key that has no secret.
int keygen(const std::string& outFile, std::ostream& out) {
  auto pair = host::signature::generate();
  host::WriteOptions options;
  options.createOnly = true;  // an existing file, or a link planted in its place, is never overwritten
  options.newFileMode = 0600;
  host::WriteResult written = host::writeUserFile(outFile, pair.secretKey + "\n", options);
  if (!written.ok()) throw UsageError{written.message};
  out << pair.publicKey << '\n';
  return 0;
}

// The script must compile before it is signed, so a text with a syntax error gets no signature.
int sign(const std::string& keyFile, const std::string& scriptFile, std::ostream& out) {
  const std::string key = readInputFile(keyFile, "secret key file");
  const std::string script = readInputFile(scriptFile, "script");
  if (auto problem = host::ScriptEngine::check(script, scriptFile)) {
    throw UsageError{scriptFile + ": does not compile as Lua: " + *problem};
  }
  std::string signature;
  try {
    signature = host::signature::sign(key, script);
  } catch (const std::invalid_argument& e) {
    throw UsageError{keyFile + ": " + e.what()};
  }
  // raw_content is the very string that was signed. readInputFile refuses text that is not UTF-8,
  // so printJson has no bytes to replace, which would break the match with the signature.
  nlohmann::ordered_json doc = {{"raw_content", script}, {"signature", signature}};
  printJson(out, doc);
  return 0;
}

}  // namespace

CLI::App* addNoticeCommand(CLI::App& app, NoticeArgs& args) {
  auto* notice =
      app.add_subcommand("notice", "run the notice scripts beside the archive; keys and signatures for publishers");
  // Exactly one subcommand: `notice` alone is a parse error.
  notice->require_subcommand(1);
  args.init = notice->add_subcommand("init", "fetch and show the application notice (waits for the answer)");
  args.update = notice->add_subcommand("update", "fetch and show the update notice (waits for the answer)");
  args.keygen = notice->add_subcommand("keygen", "make a publisher key pair; prints the public key");
  args.keygen->add_option("--out", args.secretOut, "file for the secret key (made with mode 0600, never overwritten)")
      ->required()
      ->check(pathArgument("a new file for the secret key"));
  args.sign = notice->add_subcommand("sign", "print the signed JSON document that publishes a notice text");
  args.sign->add_option("--key", args.secretKey, "the secret key file made by keygen")
      ->required()
      ->check(pathArgument("the secret key file"));
  args.sign->add_option("SCRIPT_FILE", args.scriptFile, "the notice text (Lua)")
      ->required()
      ->check(pathArgument("the notice script"));
  return notice;
}

// Dereferencing a handle asks CLI11 whether that subcommand was parsed. The handles are null until
// addNoticeCommand has run.
int noticeCommand(const CommonOptions& options, const NoticeArgs& args, std::ostream& out, std::ostream& err) {
  if (*args.init) return runHostScript(options, "init", out, err);
  if (*args.update) return runHostScript(options, "update", out, err);
  if (*args.keygen) return keygen(args.secretOut, out);
  if (*args.sign) return sign(args.secretKey, args.scriptFile, out);
  return 2;
}

}  // namespace unitpack::cli
