#include "host/ui.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/text.h"

namespace unitpack::host {

Dialog& Dialog::button(int slot, std::string& label, std::function<void()>& action) {
  auto& bs = event_.buttons;
  auto it = std::find_if(bs.begin(), bs.end(), [&](const DialogButton& b) { return b.slot == slot; });
  if (it == bs.end()) {
    it =
        bs.insert(std::upper_bound(bs.begin(), bs.end(), slot, [](int s, const DialogButton& b) { return s < b.slot; }),
                  DialogButton{slot, {}, {}});
  }
  it->label = std::move(label);
  it->action = std::move(action);
  return *this;
}

nlohmann::ordered_json RecordingSink::toJson() const {
  using nlohmann::ordered_json;
  ordered_json events = ordered_json::array();
  for (const auto& e : events_) {
    if (e.kind == Kind::Copy || e.kind == Kind::OpenUrl) {
      events.push_back({{"kind", e.kind == Kind::Copy ? "copy" : "open_url"}, {"text", e.text}});
      continue;
    }
    if (!e.isDialog) {
      events.push_back({{"kind", "toast"}, {"text", e.toast}});
      continue;
    }
    ordered_json buttons = ordered_json::array();
    for (const auto& b : e.dialog.buttons) buttons.push_back({{"slot", b.slot}, {"label", b.label}});
    events.push_back({{"kind", "dialog"},
                      {"title", e.dialog.title},
                      {"content", e.dialog.content},
                      {"buttons", buttons},
                      {"html", e.dialog.html},
                      {"closable", e.dialog.closable}});
  }
  return {{"events", events}};
}

namespace {

bool isWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
         (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace

size_t displayWidth(const std::string& utf8) {
  size_t width = 0;
  for (size_t i = 0; i < utf8.size();) width += isWide(nextCodePoint(utf8, i)) ? 2 : 1;
  return width;
}

std::vector<std::string> wrapToWidth(const std::string& line, size_t width) {
  if (width == 0 || displayWidth(line) <= width) return {line};
  std::vector<std::string> out;
  size_t start = 0, used = 0;
  size_t lastBlank = std::string::npos, usedAtBlank = 0;
  for (size_t i = 0; i < line.size();) {
    size_t at = i;
    char32_t cp = nextCodePoint(line, i);
    size_t w = isWide(cp) ? 2 : 1;
    if (used + w > width && at > start) {
      // A blank late in the piece is the place to break; Chinese text, which
      // has none, breaks between any two characters.
      if (cp == ' ') {  // the blank itself is the break
        lastBlank = at;
        usedAtBlank = used;
      }
      bool atBlank = lastBlank != std::string::npos && usedAtBlank * 3 >= width * 2;
      out.push_back(line.substr(start, (atBlank ? lastBlank : at) - start));
      start = atBlank ? lastBlank + 1 : at;
      lastBlank = std::string::npos;
      used = displayWidth(line.substr(start, at - start));
      i = at;  // the character starts or continues the next piece
      if (start > at) i = start;
      continue;
    }
    if (cp == ' ') {
      lastBlank = at;
      usedAtBlank = used;
    }
    used += w;
  }
  out.push_back(line.substr(start));
  return out;
}

void TerminalSink::dialog(const DialogEvent& d) {
  std::vector<std::string> body;
  // The frame takes four columns: "│ " and " │".
  size_t room = columns_ > 4 ? columns_ - 4 : 0;
  for (const auto& l : splitLines(d.content)) {
    for (auto& piece : wrapToWidth(l, room)) body.push_back(std::move(piece));
  }
  std::string buttons;
  for (const auto& b : d.buttons) buttons += (buttons.empty() ? "" : "  ") + ("[ " + b.label + " ]");
  std::vector<std::string> title = wrapToWidth(d.title, room), buttonRows = wrapToWidth(buttons, room);
  size_t width = 0;
  for (const auto* rows : {&title, &body, &buttonRows}) {
    for (const auto& l : *rows) width = std::max(width, displayWidth(l));
  }
  auto rule = [&](const char* left, const char* right) {
    out_ << left;
    for (size_t i = 0; i < width + 2; ++i) out_ << "─";
    out_ << right << '\n';
  };
  auto row = [&](const std::string& text) {
    out_ << "│ " << text << std::string(width - displayWidth(text), ' ') << " │\n";
  };
  rule("┌", "┐");
  for (const auto& l : title) row(l);
  rule("├", "┤");
  for (const auto& l : body) row(l);
  if (!buttons.empty()) {
    rule("├", "┤");
    for (const auto& l : buttonRows) row(l);
  }
  rule("└", "┘");
}

void TerminalSink::toast(const std::string& text) { out_ << "» " << text << '\n'; }

void TerminalSink::copy(const std::string& text) { out_ << "» copied to the clipboard: " << text << '\n'; }

void TerminalSink::openUrl(const std::string& address) { out_ << "» open in a browser: " << address << '\n'; }

}  // namespace unitpack::host
