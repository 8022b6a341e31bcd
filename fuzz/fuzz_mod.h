// Fuzz support: a mod of several unit files made from the fuzz input, read as
// a recipe. Each byte chooses what the next line is: a header, a copyFrom
// naming other files of the mod (cycles and diamonds among them), an
// @copyFromSection, an @define using earlier ones, a reference, a Chinese
// key, a logic expression, or bytes of the input as they are. So a few
// hundred bytes make the inheritance graphs the attacks on the model used,
// which random text seldom would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/text.h"

namespace unitpack::fuzz {

// The input as a stream of choices; past its end every choice is 0.
class Recipe {
 public:
  explicit Recipe(std::string_view input) : in_(input) {}
  bool done() const { return at_ >= in_.size(); }
  uint8_t byte() { return done() ? 0 : static_cast<uint8_t>(in_[at_++]); }
  size_t pick(size_t n) { return n ? byte() % n : 0; }
  // Up to `most` bytes of the input as they are (a length byte first).
  std::string_view raw(size_t most) {
    size_t wanted = pick(most + 1);
    std::string_view out = in_.substr(std::min(at_, in_.size()), wanted);
    at_ += out.size();
    return out;
  }

 private:
  std::string_view in_;
  size_t at_ = 0;
};

struct RecipeFile {
  std::string name;  // relative to the mod root: "u0.ini", "sub/u3.ini", "base.template"
  std::string text;
};

namespace detail {

inline const char* const kFileNames[] = {"u0.ini",        "u1.ini",     "u2.ini",       "sub/u3.ini",
                                         "base.template", "sub/u5.ini", "../outside.ini"};
constexpr size_t kFiles = 6;  // the last name is outside the mod: never a file of it

inline std::string number(Recipe& r) { return std::to_string(r.pick(4)); }

inline std::string header(Recipe& r) {
  static const char* const kNames[] = {"core",   "turret_",  "template_", "projectile_", "action_",  "effect_",
                                       "graphics", "attack", "movement",  "leg_",        "animation_", "核心"};
  std::string name = kNames[r.pick(std::size(kNames))];
  if (name.back() == '_') name += number(r);
  return "[" + name + "]";
}

inline std::string fileRef(Recipe& r) {
  static const char* const kPrefixes[] = {"", "", "ROOT:", "ROOT:/", "../", "CORE:", "/"};
  std::string name = kFileNames[r.pick(std::size(kFileNames))];
  return kPrefixes[r.pick(std::size(kPrefixes))] + name;
}

inline std::string list(Recipe& r, std::string (*item)(Recipe&)) {
  std::string out = item(r);
  for (size_t n = r.pick(3); n > 0; --n) out += ", " + item(r);
  return out;
}

inline std::string templateRef(Recipe& r) { return "template_" + number(r); }

inline std::string defineValue(Recipe& r) {
  std::string v;
  for (size_t n = 1 + r.pick(10); n > 0; --n) {
    switch (r.pick(4)) {
      case 0: v += "${d" + number(r) + "}"; break;
      case 1: v += "${core.price}"; break;
      case 2: v += "x"; break;
      default: v += std::string(r.raw(3)); break;
    }
  }
  return v;
}

inline std::string line(Recipe& r) {
  switch (r.pick(16)) {
    case 0:
    case 1: return header(r);
    case 2: return "copyFrom: " + list(r, fileRef);
    case 3: return "@copyFromSection: " + list(r, templateRef);
    case 4: return "@define d" + number(r) + ": " + defineValue(r);
    case 5: return "k" + number(r) + ": " + defineValue(r);
    case 6: return "name: unit" + number(r);
    case 7: return "turret: " + number(r);
    case 8: return "projectile: " + number(r);
    case 9: return "image: " + std::string(r.pick(2) ? "ROOT:" : "") + "pic" + number(r) + ".png";
    case 10: return "spawnEffect: CUSTOM:" + number(r) + ", CUSTOM:" + number(r);
    case 11: return "名称: 单位" + number(r);
    case 12: return "@memory m" + number(r) + ": number";
    case 13: return "showMessage: if self.resource.gold > 5 and memory.m" + number(r) + " == 1";
    case 14: return "price: gold=" + number(r) + ", r" + number(r) + "=1";
    default: return std::string(r.raw(24));
  }
}

inline std::string lineEnd(Recipe& r) {
  switch (r.pick(8)) {
    case 0: return "\r\n";
    case 1: return "\r";
    default: return "\n";
  }
}

}  // namespace detail

// A name a file of the mod may have: relative, without "." or ".." steps.
inline bool plainName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.size() > 64) return false;
  for (size_t at = 0; at <= name.size();) {
    size_t end = std::min(name.find('/', at), name.size());
    std::string_view step = name.substr(at, end - at);
    if (step.empty() || step == "." || step == "..") return false;
    at = end + 1;
  }
  return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// A mod written out: "=== NAME" lines, each followed by that file's text
// (the committed cases, readable and what the fuzzer mutates as text).
inline std::vector<RecipeFile> writtenMod(std::string_view input) {
  std::vector<RecipeFile> files;
  while (input.substr(0, 4) == "=== ") {
    size_t eol = input.find('\n');
    std::string_view name = input.substr(4, eol == std::string_view::npos ? std::string_view::npos : eol - 4);
    input.remove_prefix(eol == std::string_view::npos ? input.size() : eol + 1);
    size_t next = input.find("\n=== ");
    std::string_view text = input.substr(0, next == std::string_view::npos ? input.size() : next + 1);
    input.remove_prefix(text.size());
    if (!plainName(name)) continue;
    // A name written again replaces the file's text, as a second save would.
    auto same = std::find_if(files.begin(), files.end(), [&](const RecipeFile& f) { return f.name == name; });
    if (same != files.end()) {
      same->text = host::withValidUtf8(text);
    } else if (files.size() < 16) {
      files.push_back({std::string(name), host::withValidUtf8(text)});
    }
  }
  return files;
}

// The files of the mod the input describes: written out (writtenMod), or
// else as a recipe of 2 to 6 files of up to 40 lines. UTF-8, as every reader
// gives the model.
inline std::vector<RecipeFile> modOf(std::string_view input) {
  if (input.substr(0, 4) == "=== ") return writtenMod(input);
  Recipe r(input);
  std::vector<RecipeFile> files;
  size_t count = 2 + r.pick(detail::kFiles - 1);
  for (size_t i = 0; i < count && !r.done(); ++i) {
    RecipeFile f{detail::kFileNames[i], r.pick(16) == 0 ? "\xEF\xBB\xBF" : ""};
    for (size_t n = 1 + r.pick(40); n > 0 && !r.done(); --n) f.text += detail::line(r) + detail::lineEnd(r);
    f.text = host::withValidUtf8(f.text);
    files.push_back(std::move(f));
  }
  return files;
}

}  // namespace unitpack::fuzz
