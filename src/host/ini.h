// The host's iniArray: unit-file text parsed into sections and keys.
//
// Accepts files as modders write them: a UTF-8 BOM, CRLF line ends, leading
// blanks, `#` comments, blank lines, blanks around the colon, and values in
// triple quotes that run over several lines. Sections are named with their
// brackets ("[core]"). Parsing fails when a section header occurs twice or a
// key occurs twice in one section; the failure names the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace unitpack::host {

class IniArray {
 public:
  struct Key {
    std::string name, value;
    int line;  // 1-based
  };
  struct Section {
    std::string header;  // with brackets
    int line;
    std::vector<Key> keys;
  };
  struct Failure {
    int line;          // the line that repeats a header or key (1-based)
    int firstLine;     // where it first occurred
    std::string what;  // a short English description
  };

  // The parsed file, or the failure.
  static std::optional<IniArray> parse(std::string_view text, Failure* failure = nullptr);

  // The same reading, told line by line rather than kept: each header (with
  // its brackets) and each key of a section (name and value, blanks trimmed, a
  // triple-quoted value joined), as views that last until the next call. A
  // caller that asks a few things of a large file keeps only what it needs.
  // False (with `failure` set) at the first repeat, after what came before it.
  struct Reader {
    virtual void header(std::string_view header, int line) = 0;
    virtual void key(std::string_view name, std::string_view value, int line) = 0;
    virtual ~Reader() = default;
  };
  static bool read(std::string_view text, Reader& reader, Failure* failure = nullptr);

  bool contains(std::string_view section) const { return find(section) != nullptr; }
  bool contains(std::string_view section, std::string_view key) const;
  const Section* get(std::string_view section) const { return find(section); }
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  const std::vector<Section>& sections() const { return sections_; }

 private:
  const Section* find(std::string_view section) const;
  std::vector<Section> sections_;
};

}  // namespace unitpack::host
