// What the package shows: dialogs and toasts, delivered to a UI sink.
//
// Dialog mirrors the host's diaLogs object (setters chain, show() delivers it).
// A sink decides how a front end presents them: a terminal box, JSON events,
// or a list kept for tests.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace unitpack::host {

struct DialogButton {
  int slot = 0;  // 1, 2 or 3
  std::string label;
  std::function<void()> action;  // none: the button only closes the dialog
};

struct DialogEvent {
  std::string title, content;
  std::vector<DialogButton> buttons;  // in slot order
  bool html = false;
  bool closable = true;
};

class UiSink {
 public:
  virtual ~UiSink() = default;
  virtual void dialog(const DialogEvent& d) = 0;
  virtual void toast(const std::string& text) = 0;
  // copy(text): the text for the clipboard. openUrl(address): a web page to open.
  // A sink that does not present them drops them.
  virtual void copy(const std::string& /*text*/) {}
  virtual void openUrl(const std::string& /*address*/) {}
};

// Keeps every event in order; used for --json output and by tests.
class RecordingSink : public UiSink {
 public:
  enum class Kind { Dialog, Toast, Copy, OpenUrl };
  struct Event {
    bool isDialog;
    DialogEvent dialog;
    std::string toast;
    Kind kind = Kind::Toast;
    std::string text;  // the copied text or the address, for Copy and OpenUrl
  };
  void dialog(const DialogEvent& d) override { events_.push_back({true, d, {}, Kind::Dialog, {}}); }
  void toast(const std::string& text) override { events_.push_back({false, {}, text, Kind::Toast, {}}); }
  void copy(const std::string& text) override { events_.push_back({false, {}, {}, Kind::Copy, text}); }
  void openUrl(const std::string& address) override { events_.push_back({false, {}, {}, Kind::OpenUrl, address}); }
  const std::vector<Event>& events() const { return events_; }
  nlohmann::ordered_json toJson() const;  // {"events": [...]}

 private:
  std::vector<Event> events_;
};

// Draws each event as a readable box on a terminal stream. With `columns`
// (the terminal's width; 0: no limit) lines too long for the box are wrapped
// so that the box fits.
class TerminalSink : public UiSink {
 public:
  explicit TerminalSink(std::ostream& out, size_t columns = 0) : out_(out), columns_(columns) {}
  void dialog(const DialogEvent& d) override;
  void toast(const std::string& text) override;
  void copy(const std::string& text) override;
  void openUrl(const std::string& address) override;

 private:
  std::ostream& out_;
  size_t columns_;
};

// A line cut into pieces of at most `width` display columns, at a blank where
// one stands in the piece, else between two characters.
std::vector<std::string> wrapToWidth(const std::string& line, size_t width);

// The host's diaLogs(title, content).
class Dialog {
 public:
  Dialog(UiSink& sink, std::string title, std::string content) : sink_(sink) {
    event_.title = std::move(title);
    event_.content = std::move(content);
  }
  Dialog& setButton1(std::string label, std::function<void()> action = {}) { return button(1, label, action); }
  Dialog& setButton2(std::string label, std::function<void()> action = {}) { return button(2, label, action); }
  Dialog& setButton3(std::string label, std::function<void()> action = {}) { return button(3, label, action); }
  Dialog& setHtmlLoad(bool html) {
    event_.html = html;
    return *this;
  }
  Dialog& setPopupClosable(bool closable) {
    event_.closable = closable;
    return *this;
  }
  void show() { sink_.dialog(event_); }
  const DialogEvent& event() const { return event_; }

 private:
  Dialog& button(int slot, std::string& label, std::function<void()>& action);
  UiSink& sink_;
  DialogEvent event_;
};

// Display width of UTF-8 text in terminal columns (CJK and full-width count 2).
size_t displayWidth(const std::string& utf8);

}  // namespace unitpack::host
