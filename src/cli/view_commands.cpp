/*
 * Prints a whole mod as a table of its units or as a graph. Both commands take the same path:
 * check the format, scan the mod through scannedMod, have the model build the result, and write it
 * to `out` with the escaping that the format needs. A wrong format is thus reported before the
 * cost of a scan. Warnings go to `err`, so that `out` holds nothing but the result and can be
 * piped.
 */
#include "cli/view_commands.h"

#include <ostream>

#include "model/graph.h"
#include "model/merged_view.h"
#include "model/mod.h"
#include "model/table.h"

namespace unitpack::cli {

namespace {

namespace fs = std::filesystem;

// The mod a folder named on the command line belongs to, scanned.
// A file that cannot be read is left out, and said so on `err`, so that a
// unit missing from the sheet or the graph does not go unnoticed.
model::Mod scannedMod(const std::string& folder, const std::string& command, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw UsageError{command + ": " + folder + ": not a folder"};
  // The path is made absolute and freed of `.` and `..` first: in /m, `units/../maps` becomes
  // /m/maps. This works on the text alone and does not resolve links.
  model::Mod mod(model::Mod::findRoot(fs::absolute(folder).lexically_normal()));
  mod.scan();
  for (const model::ModFile* f : mod.files()) {
    // An empty readError means that the file was read. The others only cause a warning; the
    // command goes on and can still exit 0.
    if (f->readError.empty()) continue;
    err << "unitpack: warning: " << f->readError << "; left out of the " << command << '\n';  // names FILE:LINE:COL
  }
  return mod;
}

// Quotes a field only when it holds a comma, a quote or a line end, and doubles the quotes inside:
// `5" gun, heavy` becomes `"5"" gun, heavy"`.
std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A bare `|` would end the cell and a line end would end the row, so `a|b` becomes `a\|b` and each
// CR or LF a space.
std::string mdField(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '|')
      out += "\\|";
    else if (c == '\n' || c == '\r')
      out += ' ';
    else
      out += c;
  }
  return out;
}

// Works character by character, so the `&` of an entity it has just written is not escaped again.
// Quotes are escaped as well because printHtml puts the result into a title attribute.
std::string htmlEscaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void printHtml(std::ostream& out, const model::Mod& mod, const model::UnitTable& table) {
  auto cols = model::tableColumns(table);
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << htmlEscaped(mod.root().filename().string()) << " — units</title>\n"
      << "<style>body{font-family:sans-serif}table{border-collapse:collapse}td,th{border:1px solid #ccc;"
         "padding:2px 6px;text-align:left}td.why{color:#888;font-style:italic}td.inherited{background:#eef}</style>\n"
      << "</head>\n<body>\n<table>\n<thead><tr>";
  for (const auto& c : cols) out << "<th>" << htmlEscaped(c.title) << "</th>";
  out << "</tr></thead>\n<tbody>\n";
  for (const auto& row : table.rows) {
    out << "<tr>";
    for (const auto& c : cols) {
      std::string text = model::cellText(table, row, c.id, mod);
      std::string attrs;
      const model::TableCell* cell = model::tableCell(row, c.id);
      // A column for which the row has no cell gives null and is printed without a class. An
      // unknown value is tested for first, so it is marked `why` even if it comes from another
      // file.
      if (cell && !cell->known()) {
        attrs = " class=\"why\"";
      } else if (cell && cell->from && cell->from != row.file) {
        // The value comes from a file other than the row's own, and the tooltip says where. `line`
        // counts from 0: a stored 41 is shown as 42.
        attrs =
            " class=\"inherited\" title=\"" +
            htmlEscaped("from " + model::displayPath(mod, cell->from->path()) + ":" + std::to_string(cell->line + 1)) +
            "\"";
      }
      out << "<td" << attrs << ">" << htmlEscaped(text) << "</td>";
    }
    out << "</tr>\n";
  }
  out << "</tbody>\n</table>\n</body>\n</html>\n";
}

}  // namespace

int tableCommand(const CommonOptions& o, const TableArgs& a, std::ostream& out, std::ostream& err) {
  // --json wins over --format, whose value is then not even checked.
  std::string format = o.json ? "json" : a.format;
  if (format != "csv" && format != "json" && format != "md" && format != "html") {
    throw UsageError{"--format takes csv, json, md or html, not " + format};
  }
  model::Mod mod = scannedMod(a.folder, "table", err);
  model::UnitTable table = model::unitTable(mod);
  auto cols = model::tableColumns(table);
  if (format == "json") {
    printJson(out, nlohmann::ordered_json(model::tableJson(mod, table)));
  } else if (format == "html") {
    printHtml(out, mod, table);
  } else if (format == "csv") {
    // The title line and the rows walk the same `cols`, which keeps each value under its title.
    for (size_t i = 0; i < cols.size(); ++i) out << (i ? "," : "") << csvField(cols[i].title);
    out << '\n';
    for (const auto& row : table.rows) {
      for (size_t i = 0; i < cols.size(); ++i) {
        out << (i ? "," : "") << csvField(model::cellText(table, row, cols[i].id, mod));
      }
      out << '\n';
    }
  } else {
    // Each cell brings its own closing bar, so only the first bar of a line is written apart:
    // columns A and B give `| A | B |` and then `|---|---|`.
    out << '|';
    for (const auto& c : cols) out << ' ' << mdField(c.title) << " |";
    out << "\n|";
    for (size_t i = 0; i < cols.size(); ++i) out << "---|";
    out << '\n';
    for (const auto& row : table.rows) {
      out << '|';
      for (const auto& c : cols) out << ' ' << mdField(model::cellText(table, row, c.id, mod)) << " |";
      out << '\n';
    }
  }
  return 0;
}

// The common options are not used here, so --json does not change the output.
int graphCommand(const CommonOptions&, const GraphArgs& a, std::ostream& out, std::ostream& err) {
  if (a.format != "dot" && a.format != "svg") throw UsageError{"--format takes dot or svg, not " + a.format};
  model::Mod mod = scannedMod(a.folder, "graph", err);
  auto graph = model::modGraph(mod, a.unit);
  if (!graph) throw UsageError{"--unit " + a.unit + ": no file of the mod defines a unit of that name"};
  // The DOT text is made for both formats, as the SVG is drawn from it.
  std::string dot = model::graphDot(*graph);
  if (a.format == "dot") {
    out << dot;
    return 0;
  }
  std::string error;
  auto svg = model::dotToSvg(dot, error);
  // Nothing has gone to `out` yet, so a failed conversion leaves no partial image there.
  if (!svg) throw UsageError{"graph --format svg: " + error};
  out << *svg;
  return 0;
}

}  // namespace unitpack::cli
