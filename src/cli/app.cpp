/*
 * Turns the argument list into one subcommand run and an exit code. run declares each option and
 * subcommand on a CLI11 app and binds it to a local variable, so parsing fills the argument
 * structs that the dispatch chain then hands to the chosen command. A failed parse ends in one
 * line on err, and help is answered before the dispatch. Commands report bad input by throwing
 * UsageError, which run alone turns into a message and an exit code. The small helpers either
 * start such a command or supply the texts for help and error messages.
 */
#include "cli/app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>
#include <limits>
#include <optional>
#include <set>

#include "cli/arguments.h"
#include "cli/dump.h"
#include "cli/editor_commands.h"
#include "cli/model_commands.h"
#include "cli/navigation_commands.h"
#include "cli/notice_commands.h"
#include "cli/session.h"
#include "cli/view_commands.h"
#include "lsp/server/language_server.h"
#include "mcp/server.h"
#include "model/codes.h"
#include "serve/web_server.h"

namespace unitpack::cli {

namespace {

// The version code is a whole number the host could have: 0 to INT_MAX.
std::string versionCodeProblem(const std::string& text) {
  // CLI11 reads an empty result as "valid" and anything else as the error text, so success returns
  // an empty string.
  int value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // All three tests are needed. "12x" parses as 12 but stops before the end, "-1" parses whole but
  // is negative, and 2147483648 sets ec because it does not fit a 32-bit int. An empty text sets
  // ec too.
  if (ec == std::errc() && p == text.data() + text.size() && value >= 0) return {};
  return "takes a whole number from 0 to " + std::to_string(std::numeric_limits<int>::max()) + ", not " + text;
}

// No package function is called between building the session and reading its host, so the JSON
// shows the host as the Session constructor leaves it.
int dump(const CommonOptions& options, std::ostream& out, std::ostream& err) {
  Session session(options, out, err);
  printJson(out, dumpHost(session.host()));
  return 0;
}

// Runs one package function in a fresh session; tips and reset differ only in the name they pass.
// An empty file means there is no unit: readInputFile is skipped and the session gets an empty
// text.
int callFunction(const CommonOptions& options, const std::string& function, std::ostream& out, std::ostream& err,
                 const std::string& file = {}) {
  std::string text = file.empty() ? std::string() : readInputFile(file);
  // The text is read first because the constructor takes it together with the file name.
  Session session(options, out, err, file, text);
  session.callPackageFunction(function);
  session.finish();
  return 0;
}

// Takes serveOptions by value: the caller's copy already holds the host and port from the command
// line, and the common options are added here before it is moved into the server.
int serveCommand(const CommonOptions& options, serve::ServeOptions serveOptions, const std::string& modFolder,
                 std::ostream& out, std::ostream& err) {
  std::error_code ec;
  // With an error code passed in, is_directory does not throw. A missing path, a plain file and a
  // failed lookup all give false and end in the same usage error.
  if (!std::filesystem::is_directory(modFolder, ec)) throw UsageError{"serve: " + modFolder + ": not a folder"};
  serveOptions.modFolder = modFolder;
  serveOptions.lsp.packageFile = options.packageFile;
  serveOptions.lsp.prefsFile = options.prefsFile;
  serveOptions.lsp.versionCode = options.versionCode;
  serveOptions.lsp.notices = noticeSettings(options, err);
  // The server keeps a pointer, not a copy, so the stream must outlive the call; err belongs to
  // run's caller and does.
  serveOptions.lsp.log = &err;
  try {
    return serve::serveCommand(std::move(serveOptions), out, err);
  } catch (const std::runtime_error& e) {
    // Without this conversion a runtime_error from the server would reach run's last handler and
    // be reported as an internal error with code 3. filesystem_error derives from runtime_error,
    // so it is caught here too and gets the "serve: " prefix.
    throw UsageError{std::string("serve: ") + e.what()};
  }
}

// Checks the folder as serveCommand does, but converts no exceptions: a plain runtime_error from
// the server goes on to run and counts as an internal error.
int mcpCommand(const CommonOptions& options, const std::string& folder, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) throw UsageError{"mcp: " + folder + ": not a folder"};
  mcp::ServerOptions o;
  o.modFolder = folder;
  o.packageFile = options.packageFile;
  o.prefsFile = options.prefsFile;
  o.versionCode = options.versionCode;
  o.checks = configuredChecks(options, err);
  // Log lines go to err because one stray line on out would break the protocol stream.
  o.log = &err;
  // Standard output carries the protocol alone.
  return mcp::serve(std::move(o), std::cin, out);
}

// The subcommands, as "dump, diagnose, …".
// `unitpack help checks`: every check code, its default severity and what it finds.
std::string checkCodesHelp() {
  // The first pass finds the longest id so that the second can line up the columns.
  size_t width = 0;
  for (const auto& c : model::kCodes) width = std::max(width, c.id.size());
  std::string out = "The check codes of unitpack check (unitpack help CODE explains one):\n\n";
  for (const auto& c : model::kCodes) {
    std::string severity = model::severityName(c.severity);
    // Pads each id to the longest plus two blanks: with a width of 7, an id of 5 characters gets 4
    // blanks, and the severity starts at column 11 after the two leading blanks.
    out.append("  ").append(c.id).append(width - c.id.size() + 2, ' ');
    // A severity name of 7 characters gets 1 blank and one of 5 gets 3. The name must not be
    // longer than 8, since the subtraction is unsigned and would wrap to a huge count.
    out.append(severity).append(8 - severity.size(), ' ');
    out.append(c.en).append(" · ").append(c.zh).append("\n");
  }
  return out;
}

std::string commandList(const CLI::App& app) {
  std::string out;
  // The filter that accepts everything matters: get_subcommands without one returns only the
  // subcommands that were parsed.
  for (const auto* c : app.get_subcommands([](const CLI::App*) { return true; })) {
    out += (out.empty() ? "" : ", ") + c->get_name();
  }
  return out;
}

// Matches the exact name, letter case included. The app owns the result, which is nullptr when no
// command has that name.
const CLI::App* findCommand(const CLI::App& app, const std::string& name) {
  for (const auto* c : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (c->get_name() == name) return c;
  }
  return nullptr;
}

// The first word that stands where a command belongs and is none, skipping
// the common options and their values.
std::optional<std::string> unknownCommand(const CLI::App& app, int argc, char** argv) {
  // Must list every option of the app itself that takes a separate value. If one were left out,
  // its value would be mistaken for a command: in "--prefs p.json chek" the word reported has to
  // be chek, not p.json. Flags such as --json do not belong here.
  static const std::set<std::string> withValue = {"--package", "--prefs", "--version-code", "--config"};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (withValue.count(a)) {
      ++i;
      continue;
    }
    // The joined form "--prefs=p.json" starts with a dash and is one word, so it is skipped here
    // without skipping the next word.
    if (a.empty() || a[0] == '-') continue;
    // Once a known command is found, the words after it are its own arguments, so the mistake lies
    // elsewhere and the parser's message is used.
    if (findCommand(app, a)) return std::nullopt;
    return a;
  }
  return std::nullopt;
}

// The options every command that reads a mod shares.
void addRootOption(CLI::App* cmd, std::string& root) {
  // The option stores through the reference when the app parses, so root must live at least until
  // then.
  cmd->add_option("--root", root, "the mod root (default: the nearest folder up with mod-info.txt)")
      ->check(pathArgument("the mod root folder"));
}
void addPositionArgument(CLI::App* cmd, NavigationArgs& at) {
  cmd->add_option("POSITION", at.position, "FILE:LINE:COL, 1-based; COL counts characters")->required();
  addRootOption(cmd, at.root);
}

}  // namespace

// A new command needs three things here: storage declared before the parse, its registration on
// app, and a line in the dispatch chain at the end.
int run(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"unitpack: editing support for the game's unit files", "unitpack"};
  // Lets a common option stand after the command as well, as in "unitpack check mod --json". It is
  // set before any subcommand is added because subcommands inherit the setting when they are
  // created.
  app.fallthrough();
  // Exactly one command per run. A bare "unitpack" thus fails to parse instead of passing through
  // the dispatch with nothing selected.
  app.require_subcommand(1);
  // CLI11 reports the flag by throwing a ParseError with exit code 0, which the handler below
  // tells apart from real errors.
  app.set_version_flag("--version", std::string("unitpack ") + UNITPACK_VERSION);
  CommonOptions options;
  app.add_option("--package", options.packageFile, "package archive (default: unitpack.zip beside the program)")
      ->check(pathArgument("the package archive"));
  app.add_option("--prefs", options.prefsFile, "preferences file (default: $XDG_CONFIG_HOME/unitpack/preferences.json)")
      ->check(pathArgument("a preferences file"));
  // The validator sees the raw text before CLI11 converts it, so a bad number gets the wording of
  // versionCodeProblem and not the library's conversion error.
  app.add_option("--version-code", options.versionCode, "host editor version code the package sees")
      ->check(CLI::Validator(versionCodeProblem, "N"));
  app.add_flag("--json", options.json, "print machine-readable JSON");
  app.add_option("--config", options.configFile, "settings file (default: $XDG_CONFIG_HOME/unitpack/config.toml)")
      ->check(pathArgument("a settings file"));

  // Refuses only an empty path. Whether the file exists and can be read is left to the command
  // that opens it.
  const CLI::Validator unitFile = pathArgument("a unit file");
  auto* dumpCmd = app.add_subcommand("dump", "print everything the package registers, as JSON");
  DiagnoseArgs diagnoseArgs;
  auto* diagnoseCmd = app.add_subcommand("diagnose", "the package's diagnosis of a unit, with what it inherits");
  diagnoseCmd->add_option("FILE", diagnoseArgs.file, "the unit file")->required()->check(unitFile);
  diagnoseCmd->add_flag("--literal", diagnoseArgs.literal, "the file's text alone, without what it inherits");
  addRootOption(diagnoseCmd, diagnoseArgs.root);
  auto* tipsCmd = app.add_subcommand("tips", "show the package's usage help");
  auto* resetCmd = app.add_subcommand("reset", "show the advice given after a package restart");

  CompleteArgs completeArgs;
  auto* completeCmd = app.add_subcommand("complete", "list the completions at a position of a unit file");
  completeCmd->add_option("POSITION", completeArgs.position, "FILE:LINE:COL, 1-based; the cursor stands before COL")
      ->required();
  completeCmd->add_flag("--invoked", completeArgs.invoked, "an explicit request (else only what pops up by itself)");
  std::string detailsNode, detailsKey;
  auto* detailsCmd = app.add_subcommand("details", "show the details card of a key in a node");
  detailsCmd->add_option("NODE", detailsNode, "node name, such as core")->required();
  detailsCmd->add_option("KEY", detailsKey, "key, such as maxHp or builtFrom_2_name")->required();
  TranslateArgs translateArgs;
  auto* translateCmd = app.add_subcommand("translate", "translate headers, keys and values into Chinese or English");
  translateCmd->add_option("FILE", translateArgs.file, "the unit file")->required()->check(unitFile);
  translateCmd->add_option("--to", translateArgs.to, "zh, en or auto (default zh)");
  translateCmd->add_option("--lines", translateArgs.lines, "only lines A or A-B (1-based)");
  // A lone "-" is not empty, so the path check lets it through for the command to interpret.
  translateCmd->add_option("-o,--output", translateArgs.output, "write to OUT instead of standard output (- for it)")
      ->check(pathArgument("the file to write, or - for standard output"));
  translateCmd->add_flag("--in-place", translateArgs.inPlace, "replace FILE (written atomically)");
  translateCmd->add_flag("--force", translateArgs.force,
                         "write even when the file is read-only, changed since it was read, has other names "
                         "(hard links) or would change owner");
  // The initial value is the default: CLI11 leaves the variable alone when --theme is absent. The
  // parser does not restrict the names, so any text reaches highlightCommand.
  std::string highlightFile, theme = "dark";
  auto* highlightCmd = app.add_subcommand("highlight", "show the highlighted words of a unit file");
  highlightCmd->add_option("FILE", highlightFile, "the unit file")->required()->check(unitFile);
  highlightCmd->add_option("--theme", theme, "dark or light (default dark)");
  ShowArgs showArgs;
  auto* showCmd = app.add_subcommand("show", "show a unit file's sections and keys, or the merged unit");
  showCmd->add_option("FILE", showArgs.file, "the unit file")->required()->check(unitFile);
  addRootOption(showCmd, showArgs.root);
  showCmd->add_flag("--merged", showArgs.merged, "with everything it inherits, as the game loads it");
  CheckArgs checkArgs;
  auto* checkCmd = app.add_subcommand("check", "check unit files and folders of a mod as the game loads them");
  checkCmd->add_option("PATH", checkArgs.paths, "unit or template files, or folders (searched recursively)")
      ->required()
      ->check(pathArgument("a unit or template file, or a folder"));
  addRootOption(checkCmd, checkArgs.root);
  checkCmd->add_flag("--sarif", checkArgs.sarif, "print SARIF 2.1.0, as code-scanning services read it");
  checkCmd->add_option("--lang", checkArgs.lang, "language of the messages: zh (default) or en");
  checkCmd->add_option("--severity", checkArgs.severity,
                       "the lowest severity shown: error, warning (default) or note; --json and --sarif hold all");
  checkCmd->add_flag("--notes", checkArgs.notes, "show the notes too (the same as --severity note)");
  checkCmd->add_option("--color,--colour", checkArgs.color, "colour the text: auto (on a terminal), always or never");
  checkCmd->add_flag("--fix", checkArgs.fix,
                     "apply every certain fix (all files or none), then check again and show what remains");
  // CLI11 prints the footer below the options, so it shows both for "check --help" and for "help
  // check".
  checkCmd->footer(
      "A comment on a line of its own silences findings: # unitpack: ignore-next-line[CODE, ...] for the next\n"
      "line, # unitpack: ignore-file[CODE, ...] for the file (after a value, # is part of the value).\n"
      "A [checks] table (CODE = \"off\" | \"error\" | \"warning\" | \"note\") in the settings file and in\n"
      "unitpack.toml files: the one nearest a file, at the mod root or in a folder above it, applies.\n"
      "unitpack help CODE explains a code; docs/checks.md lists the fixes --fix applies.");
  checkCmd->add_flag("--diff", checkArgs.diff, "print the certain fixes as a unified diff and write nothing");
  // The lower bound of 1 refuses "-j 0", so a thread count given on the command line is never
  // zero.
  checkCmd->add_option("-j,--jobs", checkArgs.jobs, "scan and check on N threads (default: one per core)")
      ->check(CLI::Range(1u, 1024u));
  checkCmd
      ->add_option("--baseline", checkArgs.baseline,
                   "a file of findings accepted before: show only the others (SARIF marks them)")
      ->check(pathArgument("the baseline file"));
  checkCmd->add_flag("--update", checkArgs.update,
                     "with --baseline: write the findings of the files checked to it, and show nothing");
  // Each command has its own struct: both are registered before the parse, and each binds its
  // options to separate storage.
  NavigationArgs definitionArgs, referencesArgs;
  auto* definitionCmd = app.add_subcommand("definition", "show where the name at a position of a unit file is defined");
  auto* referencesCmd =
      app.add_subcommand("references", "list every place of the mod that uses the name at a position");
  addPositionArgument(definitionCmd, definitionArgs);
  addPositionArgument(referencesCmd, referencesArgs);
  SymbolsArgs symbolsArgs;
  auto* symbolsCmd = app.add_subcommand("symbols", "list the units and sections of a mod whose names hold QUERY");
  symbolsCmd->add_option("PATH", symbolsArgs.path, "a folder or a file of the mod")
      ->required()
      ->check(pathArgument("a folder or a file of the mod"));
  symbolsCmd->add_option("QUERY", symbolsArgs.query, "part of the name, any letter case (default: every one)");
  addRootOption(symbolsCmd, symbolsArgs.root);
  RenameArgs renameArgs;
  auto* renameCmd =
      app.add_subcommand("rename", "show (or --apply) the edits that rename a section, unit or memory across the mod");
  // Positionals are filled in the order they are added, so this call must stay ahead of NEW_NAME;
  // swapped, the new name would be read as the position.
  addPositionArgument(renameCmd, renameArgs.at);
  renameCmd->add_option("NEW_NAME", renameArgs.newName, "the new name")->required();
  renameCmd->add_flag("--apply", renameArgs.apply, "write the edits into the files (each written atomically)");
  renameCmd->add_flag("--force", renameArgs.force,
                      "with --apply: write even a read-only file or one with other names (hard links)");
  TableArgs tableArgs;
  auto* tableCmd = app.add_subcommand("table", "the stat sheet of a mod's units, as the game loads them");
  tableCmd->add_option("MOD_FOLDER", tableArgs.folder, "the mod folder")->required();
  tableCmd->add_option("--format", tableArgs.format, "csv (default), json, md or html");
  GraphArgs graphArgs;
  auto* graphCmd = app.add_subcommand("graph", "a mod's files and units with their copyFrom, templates and references");
  graphCmd->add_option("MOD_FOLDER", graphArgs.folder, "the mod folder")->required();
  graphCmd->add_option("--format", graphArgs.format, "dot (default) or svg (drawn by Graphviz)");
  graphCmd->add_option("--unit", graphArgs.unit, "only what concerns the unit of this name");
  NoticeArgs noticeArgs;
  // Registers its options on the same app and returns the subcommand for the dispatch below, so it
  // has to run before the parse as well.
  auto* noticeCmd = addNoticeCommand(app, noticeArgs);
  std::string helpTopic;
  auto* helpCmd =
      app.add_subcommand("help",
                         "show this help, a command's, a check code's (help CODE) or the list of codes (help checks)");
  // Not required: without a topic the string stays empty, which selects the general help.
  helpCmd->add_option("TOPIC", helpTopic, "a command, a check code, or checks for the list of codes");
  auto* lspCmd = app.add_subcommand("lsp", "serve the Language Server Protocol on standard input and output");
  bool lspStdio = false;
  lspCmd->add_flag("--stdio", lspStdio, "speak over standard input and output (the only way; accepted for editors)");
  std::string mcpFolder = ".";
  auto* mcpCmd =
      app.add_subcommand("mcp", "serve the Model Context Protocol for AI assistants on standard input and output");
  mcpCmd->add_option("MOD_FOLDER", mcpFolder, "the mod folder the tools work on (default: the current folder)");
  serve::ServeOptions serveOptions;
  std::string modFolder = ".";
  auto* serveCmd = app.add_subcommand("serve", "edit a mod folder in a browser, on this machine or on a phone");
  serveCmd->add_option("--host", serveOptions.host, "address to listen on (default 127.0.0.1: this machine only)");
  serveCmd->add_option("--port", serveOptions.port, "port to listen on (default 0: a free one)")
      ->check(CLI::Range(0, 65535));
  serveCmd->add_option("MOD_FOLDER", modFolder, "the mod folder to edit (default: the current folder)")
      ->check(pathArgument("the mod folder"));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Comes before the test for exit code 0, so "unitpack chek --help" names the unknown command.
    // With "--help" or "--version" alone there is no such word, and the next test handles them.
    if (auto unknown = unknownCommand(app, argc, argv)) {
      err << "unitpack: unknown command " << *unknown << "; the commands are " << commandList(app)
          << " (unitpack help COMMAND explains one)\n";
      return 2;
    }
    if (e.get_exit_code() == 0) return app.exit(e, out, err);  // --help, --version
    // One line, as every bad input: what is wrong, and where to read more.
    std::string topic = "unitpack --help";
    // A subcommand counts as parsed once the parser has entered it, even if its arguments then
    // fail. "unitpack check" without a PATH therefore points to "unitpack help check"; with no
    // command entered the general help stays.
    for (const auto* c : app.get_subcommands([](const CLI::App*) { return true; })) {
      if (c->parsed()) topic = "unitpack help " + c->get_name();
    }
    std::string message = e.what();
    // In the lower case of the other messages ("The following arguments…", "A subcommand…").
    if (message.size() > 1 && std::isupper(static_cast<unsigned char>(message[0])) &&
        std::islower(static_cast<unsigned char>(message[1]))) {
      // The second letter is tested so that a message opening with a name in capitals, such as
      // FILE, keeps its case. The casts matter because the character functions are undefined for
      // negative char values, which UTF-8 bytes can be.
      message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    }
    err << "unitpack: " << message << " (" << topic << " explains the arguments)\n";
    return 2;
  }
  // A subcommand converts to true when it was parsed. Help stays outside the try block below and
  // opens no session. A topic is tried as a command first, then as the word checks, then as a
  // check code, so "help check" explains the command and "help checks" lists the codes.
  if (*helpCmd) {
    if (helpTopic.empty()) {
      // app.help() would explain the help command itself, the one parsed.
      out << app.get_formatter()->make_help(&app, "unitpack", CLI::AppFormatMode::Normal);
      return 0;
    }
    const CLI::App* topic = helpTopic == "help" ? nullptr : findCommand(app, helpTopic);
    if (topic) {
      out << topic->help();
      return 0;
    }
    if (helpTopic == "checks") {
      out << checkCodesHelp();
      return 0;
    }
    if (auto code = model::codeNamed(helpTopic)) {
      out << model::codeHelp(*code);
      return 0;
    }
    err << "unitpack: unknown command " << helpTopic << ", nor is it a check code";
    // Only the first of the near codes is offered, and an empty list adds nothing. The pieces
    // streamed here form a single line.
    if (auto near = model::nearestCodes(helpTopic); !near.empty()) err << " (did you mean " << near.front() << "?)";
    err << "; the commands are " << commandList(app) << "; the check codes are " << model::codeList()
        << " (unitpack help checks lists them)\n";
    return 2;
  }

  try {
    // At most one of these tests holds, since the app accepts a single command, so their order
    // does not matter. Each command returns its own exit code.
    if (*dumpCmd) return dump(options, out, err);
    if (*diagnoseCmd) return diagnoseCommand(options, diagnoseArgs, out, err);
    if (*tipsCmd) return callFunction(options, "tips", out, err);
    if (*resetCmd) return callFunction(options, "reset", out, err);
    if (*completeCmd) return completeCommand(options, completeArgs, out, err);
    if (*detailsCmd) return detailsCommand(options, detailsNode, detailsKey, out, err);
    if (*translateCmd) return translateCommand(options, translateArgs, out, err);
    if (*highlightCmd) return highlightCommand(options, highlightFile, theme, out, err);
    if (*showCmd) return showCommand(options, showArgs, out, err);
    if (*checkCmd) return checkCommand(options, checkArgs, out, err);
    if (*definitionCmd) return definitionCommand(options, definitionArgs, out, err);
    if (*referencesCmd) return referencesCommand(options, referencesArgs, out, err);
    if (*symbolsCmd) return symbolsCommand(options, symbolsArgs, out, err);
    if (*renameCmd) return renameCommand(options, renameArgs, out, err);
    if (*tableCmd) return tableCommand(options, tableArgs, out, err);
    if (*graphCmd) return graphCommand(options, graphArgs, out, err);
    if (*noticeCmd) return noticeCommand(options, noticeArgs, out, err);
    if (*lspCmd) {
      lsp::ServerOptions lspOptions;
      lspOptions.packageFile = options.packageFile;
      lspOptions.prefsFile = options.prefsFile;
      lspOptions.versionCode = options.versionCode;
      lspOptions.notices = noticeSettings(options, err);
      // As with mcp, out carries the protocol, so log lines go to err.
      lspOptions.log = &err;
      lspOptions.checks = configuredChecks(options, err);
      lspOptions.english = englishMessages(options, {}, err);
      return lsp::serveStdio(std::move(lspOptions), out);
    }
    if (*mcpCmd) return mcpCommand(options, mcpFolder, out, err);
    if (*serveCmd) return serveCommand(options, serveOptions, modFolder, out, err);
  } catch (const UsageError& e) {
    // The exception carries its exit code, so the place that throws decides it and not this
    // handler.
    err << "unitpack: " << e.message << '\n';
    return e.exitCode;
  } catch (const std::filesystem::filesystem_error& e) {
    // What the file system refuses of a path the user gave (a folder that
    // cannot be listed, a working folder that was removed) is bad input.
    if (e.path1().empty()) {
      // An empty path1 means the failing call was given no path, as when current_path() fails, so
      // there is no name to print.
      err << "unitpack: the working folder cannot be read (removed, or not searchable): " << e.code().message() << '\n';
    } else {
      // Prints the path and the system's reason alone; what() would add the library's own wording.
      // This handler must stay ahead of the one for std::exception, its base class.
      err << "unitpack: " << e.path1().string() << ": " << e.code().message() << '\n';
    }
    return 2;
  } catch (const std::exception& e) {
    // Whatever no handler above recognises is not blamed on the user's input, so it gets a code of
    // its own, 3.
    err << "unitpack: internal error: " << e.what() << '\n';
    return 3;
  }
  // Reached only when a parsed subcommand has no line in the chain above: the run then ends with 2
  // and no message.
  return 2;
}

}  // namespace unitpack::cli
