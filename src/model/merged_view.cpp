/*
 * Renders an already merged unit in two forms, commented text and JSON, without changing the unit
 * or the mod. Both walk the layers, sections, keys and problems in the order the unit holds them,
 * and both pass file paths through displayPath. Stored line numbers count from 0 and gain 1 on
 * output. The text puts problems ahead of the sections, while the JSON adds them last.
 */
#include "model/merged_view.h"

namespace unitpack::model {

namespace {

std::string where(const Mod& mod, const Origin& o) {
  return (o.file ? displayPath(mod, o.file->path()) : std::string("?")) + ":" + std::to_string(o.line + 1);
}

// These names go into both the text and the JSON, so renaming one changes what readers of the JSON
// must match. The switch has no default: a kind added without a case falls through to the empty
// string.
const char* kindName(ResolveProblem::Kind k) {
  switch (k) {
    case ResolveProblem::Kind::MissingFile: return "missing-file";
    case ResolveProblem::Kind::Cycle: return "cycle";
    case ResolveProblem::Kind::MissingSection: return "missing-section";
    case ResolveProblem::Kind::SectionCycle: return "section-cycle";
    case ResolveProblem::Kind::TooDeep: return "too-deep";
    case ResolveProblem::Kind::SectionTooDeep: return "section-too-deep";
    case ResolveProblem::Kind::DefineTooLarge: return "define-too-large";
  }
  return "";
}

}  // namespace

// Works on the path's text alone, so links are not followed. With root /m, /m/units/a.ini gives
// units/a.ini, while /x/a.ini would start with ".." and is returned whole.
std::string displayPath(const Mod& mod, const fs::path& path) {
  fs::path rel = path.lexically_relative(mod.root());
  if (rel.empty() || *rel.begin() == "..") return path.string();
  return rel.generic_string();
}

std::string mergedText(const Mod& mod, const MergedUnit& unit) {
  std::string out = "# merged unit of " + displayPath(mod, unit.file->path()) + "\n# layers:";
  for (const auto* f : unit.layers) out += " " + displayPath(mod, f->path());
  out += "\n";
  if (unit.inheritsFromGame) out += "# also inherits from a file of the game itself, which is not shown\n";
  for (const auto& p : unit.problems) {
    out += "# not resolved (" + std::string(kindName(p.kind)) + "): " + p.target + " at " +
           where(mod, {p.file, p.span.line}) + "\n";
  }
  for (const auto& s : unit.sections) {
    out += "\n[" + s.name + "]\n";
    for (const auto& k : s.keys) {
      std::string line = k.key + ": " + k.value;
      std::string note = "# " + where(mod, k.origin());
      if (k.via) note += " via [" + std::string(unit.viaSection(k)) + "]";
      // Width is counted in code points, not bytes, so non-ASCII values don't shift the notes. A
      // line of 20 gets 28 spaces; one of 48 or more still gets one, keeping the note apart from
      // the value.
      int width = codePoints(line, static_cast<int>(line.size()));
      size_t pad = width < 48 ? static_cast<size_t>(48 - width) : 1;
      out += line + std::string(pad, ' ') + note + "\n";
    }
  }
  return out;
}

nlohmann::json mergedJson(const Mod& mod, const MergedUnit& unit) {
  nlohmann::json j;
  j["file"] = displayPath(mod, unit.file->path());
  j["root"] = mod.root().string();
  // Made an array before the loop, so that a unit with no layers gives [] rather than null.
  j["layers"] = nlohmann::json::array();
  for (const auto* f : unit.layers) j["layers"].push_back(displayPath(mod, f->path()));
  j["inherits_from_game"] = unit.inheritsFromGame;
  j["sections"] = nlohmann::json::array();
  for (const auto& s : unit.sections) {
    nlohmann::json section = {{"name", s.name},
                              {"file", s.origin.file ? displayPath(mod, s.origin.file->path()) : ""},
                              {"line", s.origin.line + 1},
                              {"keys", nlohmann::json::array()}};
    for (const auto& k : s.keys) {
      section["keys"].push_back({{"key", k.key},
                                 {"value", k.value},
                                 {"written", k.written()},
                                 {"file", k.file ? displayPath(mod, k.file->path()) : ""},
                                 {"line", k.origin().line + 1},
                                 {"via_section", k.via ? nlohmann::json(unit.viaSection(k)) : nlohmann::json()}});
    }
    j["sections"].push_back(std::move(section));
  }
  j["problems"] = nlohmann::json::array();
  for (const auto& p : unit.problems) {
    // The span's begin is a byte offset into this line, turned into a 1-based column of code
    // points. Every problem must carry a file here, since it is dereferenced unchecked.
    std::string_view text = p.file->source.line(p.span.line);
    j["problems"].push_back({{"kind", kindName(p.kind)},
                             {"file", displayPath(mod, p.file->path())},
                             {"line", p.span.line + 1},
                             {"column", codePoints(text, p.span.begin) + 1},
                             {"target", p.target}});
  }
  return j;
}

}  // namespace unitpack::model
