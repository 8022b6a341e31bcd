// Reads a logic expression as a flat list of tokens and walks the chains of
// names in it (self.parent.hp(lessThan=5)), judging each against the game's
// logic functions (package/game_data.h). Everything the walk does not
// understand is passed over: it reports only what it is sure of.
#include "model/logic_check.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "host/text.h"
#include "model/key_info.h"
#include "package/game_data.h"

namespace unitpack::model {

namespace {

using package::ArgumentType;
using package::LogicArgument;
using package::LogicFunction;
using package::LogicKind;

// Opaque is a part whose value is not known while checking. No rule of the walk matches it, so it
// is passed over.
enum class Tok { Name, Number, Text, Opaque, Punct };

// `begin` and `end` are byte offsets in the expression, the end excluded. `text` is a view into
// the expression, so tokens must not outlive it; a Text token keeps its quotes.
struct Token {
  Tok kind;
  int begin, end;
  std::string_view text;
};

// Bytes from 0x80 up count as letters, so a name in UTF-8, such as a Chinese word, stays one token
// instead of falling into single bytes.
bool isNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// Cuts the expression into tokens and drops blanks: hp(lessThan=5) gives hp, (, lessThan, =, 5 and
// ). Each branch moves `i` on by at least one byte, through `push` or directly, so the loop ends
// on any input. A quote or brace that never closes takes the rest of the expression.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  auto push = [&](Tok kind, size_t begin, size_t end) {
    out.push_back({kind, static_cast<int>(begin), static_cast<int>(end), s.substr(begin, end - begin)});
    i = end;
  };
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t') {
      ++i;
    } else if ((c == '$' || c == '%') && i + 1 < s.size() && s[i + 1] == '{') {  // ${…}: computed at load
      size_t close = s.find('}', i);
      push(Tok::Opaque, i, close == std::string_view::npos ? s.size() : close + 1);
    } else if (c == '\'' || c == '"') {
      // Only the same kind of quote closes a text, so "it's" is one token.
      size_t close = s.find(static_cast<char>(c), i + 1);
      push(Tok::Text, i, close == std::string_view::npos ? s.size() : close + 1);
    } else if (std::isdigit(c) ||
               (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // Letters and dots are taken in, so 1.5 and 20s are one Number each and no stray s is left
      // as a Name. A sign is not: -5 is two tokens.
      size_t end = i;
      while (end < s.size() && (isNameChar(static_cast<unsigned char>(s[end])) || s[end] == '.')) ++end;
      push(Tok::Number, i, end);
    } else if (isNameStart(c)) {
      size_t end = i;
      while (end < s.size() && isNameChar(static_cast<unsigned char>(s[end]))) ++end;
      push(Tok::Name, i, end);
    } else {
      static constexpr std::string_view kPairs[] = {"==", "!=", "<=", ">=", "&&", "||"};
      // At the last byte this holds one character and matches no pair. Keeping == whole matters to
      // split(), which takes a lone = after a name as the mark of a named argument.
      std::string_view two = s.substr(i, 2);
      bool pair = std::find(std::begin(kPairs), std::end(kPairs), two) != std::end(kPairs);
      push(Tok::Punct, i, i + (pair ? 2 : 1));
    }
  }
  return out;
}

// Only the letters of `name` are lowered, so the words in the list must be written in lower case.
bool isKeyword(std::string_view name) {
  static constexpr std::string_view kWords[] = {"if", "and", "or", "not", "true", "false", "null"};
  return std::any_of(std::begin(kWords), std::end(kWords), [&](std::string_view w) {
    return name.size() == w.size() && std::equal(name.begin(), name.end(), w.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  });
}

std::string joined(std::span<const LogicArgument> arguments, std::string_view separator) {
  std::string out;
  for (const auto& a : arguments) out += (out.empty() ? "" : std::string(separator)) + std::string(a.name);
  return out;
}

// The names (and aliases) of the functions that can stand where `fits` says.
std::vector<std::string_view> namesWhere(bool (*fits)(const LogicFunction&)) {
  std::vector<std::string_view> out;
  for (const auto& f : package::logicFunctions()) {
    if (!fits(f)) continue;
    out.push_back(f.name);
    for (auto alias : f.aliases) out.push_back(alias);
  }
  return out;
}

// Built at the first call and then kept. The names are views, so the function table behind them
// has to live as long as the program uses this list.
const std::vector<std::string_view>& unitNames() {
  static const auto names = namesWhere([](const LogicFunction& f) { return f.kind == LogicKind::Unit; });
  return names;
}
// A chain may start with any function that is not one of game's, so a unit's functions are offered
// here as well.
const std::vector<std::string_view>& headNames() {
  static const auto names = namesWhere([](const LogicFunction& f) { return f.kind != LogicKind::Game; });
  return names;
}
const std::vector<std::string_view>& gameNames() {
  static const auto names = namesWhere([](const LogicFunction& f) { return f.kind == LogicKind::Game; });
  return names;
}

struct Range {
  size_t from, to;  // tokens
  bool empty() const { return from >= to; }
};

// `name` points into the walker's tokens, which do not change after construction. For "type=" with
// nothing after it the value is an empty range.
struct Argument {
  const Token* name = nullptr;  // for name=value
  Range value;
};

// Judges one expression by recursion. scan() finds the names that start a chain, chain() and
// follow() walk it link by link, and call() judges each call after scanning its argument values,
// so a nested call's problems come before those of the call around it. The expression and the
// lookup are held by view and reference and must live until run() returns.
class Walker {
 public:
  Walker(std::string_view expression, const ResourceLookup& resources)
      : tokens_(tokenize(expression)), resources_(resources) {}

  std::vector<LogicProblem> run() {
    scan({0, tokens_.size()});
    return std::move(out_);
  }

 private:
  std::vector<Token> tokens_;
  const ResourceLookup& resources_;
  std::vector<LogicProblem> out_;

  // An index past the last token is allowed and gives false, here and in name(), so the walk can
  // look ahead without testing bounds first.
  bool punct(size_t i, std::string_view p) const {
    return i < tokens_.size() && tokens_[i].kind == Tok::Punct && tokens_[i].text == p;
  }
  bool name(size_t i) const { return i < tokens_.size() && tokens_[i].kind == Tok::Name; }

  void scan(Range r) {
    for (size_t i = r.from; i < r.to;) {
      // A name after a dot is not the start of a chain. It follows something the walk gave up on
      // or could not read, as hp does in ${x}.hp, so what it belongs to is unknown and it is
      // skipped.
      if (name(i) && !(i > r.from && punct(i - 1, "."))) {
        i = chain(i, r.to);
      } else {
        ++i;
      }
    }
  }

  // The token after the bracket that closes the one at `open`, within `to`.
  size_t afterClose(size_t open, size_t to) const {
    // Round and square brackets share one depth. In hp(max(1, 2)) the call opens at token 1, the
    // depth goes 1, 2, 1, 0, and the last bracket is token 8, so the result is 9. A bracket that
    // never closes gives `to`.
    int depth = 0;
    for (size_t i = open; i < to; ++i) {
      if (punct(i, "(") || punct(i, "[")) ++depth;
      if ((punct(i, ")") || punct(i, "]")) && --depth == 0) return i + 1;
    }
    return to;
  }

  // One name of a chain and its call: returns the token after both.
  struct Link {
    size_t name;
    std::optional<Range> arguments;  // when called
    size_t after;
  };
  Link link(size_t at, size_t to) const {
    Link l{at, std::nullopt, at + 1};
    if (punct(at + 1, "(")) {
      l.after = afterClose(at + 1, to);
      // An unclosed call runs up to `to`, and its last token then belongs to the arguments unless
      // it is a ")". Empty brackets give an empty range, which call() still judges, while a name
      // without brackets has no range at all.
      size_t end = punct(l.after - 1, ")") ? l.after - 1 : l.after;
      l.arguments = Range{at + 2, end};
    }
    return l;
  }

  size_t chain(size_t at, size_t to) {
    const std::string_view head = tokens_[at].text;
    // Handing back the next token leaves the bracket in "not (self.hp > 5)" to scan(); otherwise
    // it would be read as the arguments of a function called not.
    if (isKeyword(head)) return at + 1;
    Link l = link(at, to);
    if (head == "memory") return skipMemory(l, to);
    if (head == "game") return gameCall(l, to);
    const LogicFunction* f = package::findLogicFunction(head);
    if (!f || f->kind == LogicKind::Game) {
      // A bare word may be a value the game reads itself (type=LAND): only a
      // call or a dotted name is surely meant as a function.
      if (l.arguments || punct(l.after, ".")) unknownFunction(tokens_[at], headNames(), "逻辑函数", "logic function");
      if (l.arguments) scan(*l.arguments);
      return l.after;
    }
    call(*f, l);
    return follow(f, l.after, to);
  }

  // The rest of a chain after a function: a unit's functions after a unit,
  // a resource's name after self.resource.
  size_t follow(const LogicFunction* f, size_t at, size_t to) {
    // In self.parent.hp(lessThan=5) `f` goes from self to parent to hp, each step allowed because
    // the one before returns a unit. After an unknown name the walk stops, since what that name
    // gives is not known; scan() then skips the names behind the next dots but still reads the
    // arguments of their calls.
    while (f && punct(at, ".") && name(at + 1)) {
      const Token& next = tokens_[at + 1];
      if (f->name == "resource") {  // self.resource.NAME, short for resource(type=NAME)
        resource(next.text, next.begin, next.end);
        return at + 2;
      }
      // What follows a function that gives no unit is stepped over without a report.
      if (!f->returnsUnit) return at + 2;
      Link l = link(at + 1, to);
      const LogicFunction* g = package::findLogicFunction(next.text);
      if (!g || g->kind != LogicKind::Unit) {
        unknownFunction(next, unitNames(), "单位的逻辑函数", "logic function of a unit");
        if (l.arguments) scan(*l.arguments);
        return l.after;
      }
      call(*g, l);
      f = g;
      at = l.after;
    }
    return at;
  }

  // memory.NAME, memory.NAME.size, memory.NAME.contains(…): names of the unit's own memories.
  size_t skipMemory(Link l, size_t to) {
    // The names are not judged, but the arguments of their calls are scanned. The loop stops at
    // anything other than a dot and a name, so an index such as the one in memory.list[self.hp]
    // goes back to scan().
    size_t at = l.after;
    while (punct(at, ".") && name(at + 1)) {
      Link next = link(at + 1, to);
      if (next.arguments) scan(*next.arguments);
      at = next.after;
    }
    return at;
  }

  // The word game alone is not reported, and only the one function after it is looked up; further
  // dotted names are left to scan(), which skips them.
  size_t gameCall(Link l, size_t to) {
    if (!punct(l.after, ".") || !name(l.after + 1)) return l.after;
    Link next = link(l.after + 1, to);
    const LogicFunction* f = package::findLogicFunction(tokens_[next.name].text);
    if (!f || f->kind != LogicKind::Game) {
      unknownFunction(tokens_[next.name], gameNames(), "game 的逻辑函数", "logic function of game");
      if (next.arguments) scan(*next.arguments);
    } else {
      call(*f, next);
    }
    return next.after;
  }

  // Splits at commas outside inner brackets: "a, near(b, c)" gives two arguments, because the
  // second comma is at depth 1. Empty pieces are dropped, so "1,,2" gives two as well, and an
  // argument without a name always holds at least one token.
  std::vector<Argument> split(Range r) const {
    std::vector<Argument> out;
    size_t start = r.from;
    int depth = 0;
    auto close = [&](size_t end) {
      if (start >= end) return;
      Argument a;
      if (end - start >= 2 && name(start) && punct(start + 1, "=")) {
        a.name = &tokens_[start];
        a.value = {start + 2, end};
      } else {
        a.value = {start, end};
      }
      out.push_back(a);
    };
    for (size_t i = r.from; i < r.to; ++i) {
      if (punct(i, "(") || punct(i, "[")) ++depth;
      if (punct(i, ")") || punct(i, "]")) --depth;
      if (depth == 0 && punct(i, ",")) {
        close(i);
        start = i + 1;
      }
    }
    close(r.to);
    return out;
  }

  // A function written without brackets is not judged, even if it has required arguments.
  void call(const LogicFunction& f, const Link& l) {
    if (!l.arguments) return;
    const std::vector<Argument> given = split(*l.arguments);
    // Only the values are scanned: a name before = belongs to this function and must not be taken
    // for the start of a chain.
    for (const auto& a : given) scan(a.value);
    // Here the argument names are themselves resources, so in f(gold=5) it is gold that is looked
    // up, and the value is not checked against a type.
    if (f.resourceArguments) {
      for (const auto& a : given) {
        if (a.name) resource(a.name->text, a.name->begin, a.name->end);
      }
    } else if (f.namedArguments()) {
      named(f, l, given);
    } else {
      inOrder(f, l, given);
    }
  }

  void named(const LogicFunction& f, const Link& l, const std::vector<Argument>& given) {
    bool unnamed = false;
    for (const auto& a : given) {
      if (!a.name) {
        unnamed = true;  // the game may read it in order: not judged
        continue;
      }
      if (const LogicArgument* known = package::findArgument(f, a.name->text)) {
        value(f, *known, a.value);
      } else {
        unknownArgument(f, *a.name);
      }
    }
    // The unnamed value may be the very argument that seems absent, so nothing can be called
    // missing.
    if (unnamed) return;
    for (const auto& wanted : f.arguments) {
      if (wanted.optional) continue;
      bool present = std::any_of(given.begin(), given.end(), [&](const Argument& a) {
        // Compared by address, so any spelling findArgument() accepts counts as present. This
        // needs it to return the element of f.arguments itself, not a copy.
        return a.name && package::findArgument(f, a.name->text) == &wanted;
      });
      if (!present) {
        missing(l, std::string(f.name) + " 缺少必需的参数 " + std::string(wanted.name),
                std::string(f.name) + " lacks its required argument " + std::string(wanted.name));
      }
    }
  }

  void inOrder(const LogicFunction& f, const Link& l, const std::vector<Argument>& given) {
    // Once one argument is named, the places of the others are not certain, so the whole call is
    // passed over.
    if (std::any_of(given.begin(), given.end(), [](const Argument& a) { return a.name != nullptr; })) return;
    const size_t required = static_cast<size_t>(
        std::count_if(f.arguments.begin(), f.arguments.end(), [](const LogicArgument& a) { return !a.optional; }));
    const std::string fn(f.name);
    if (given.size() < required) {
      missing(l,
              fn + " 需要 " + std::to_string(required) + " 个参数（" + joined(f.arguments, "、") + "），这里只有 " +
                  std::to_string(given.size()) + " 个",
              fn + " takes " + std::to_string(required) + " arguments (" + joined(f.arguments, ", ") + "), not " +
                  std::to_string(given.size()));
    }
    // Runs after a report of too few arguments too, so those that were given still have their
    // types checked.
    for (size_t i = 0; i < given.size(); ++i) {
      if (i < f.arguments.size()) {
        value(f, f.arguments[i], given[i].value);
        continue;
      }
      // One problem covers all the surplus: with two arguments allowed and four given, it runs
      // from the start of the third to the end of the fourth.
      const Token& first = tokens_[given[i].value.from];
      const Token& last = tokens_[given.back().value.to - 1];
      add(Code::UnknownArgument, first.begin, last.end,
          fn + " 最多接受 " + std::to_string(f.arguments.size()) + " 个参数（" + joined(f.arguments, "、") + "）",
          fn + " takes at most " + std::to_string(f.arguments.size()) + " arguments (" + joined(f.arguments, ", ") +
              ")");
      return;
    }
  }

  // A literal value against what the argument takes; anything computed passes.
  void value(const LogicFunction& f, const LogicArgument& a, Range r) {
    // Only a single token is a literal. self.hp is three tokens and -5 is two, so both pass
    // unjudged.
    if (r.to - r.from != 1) return;
    const Token& t = tokens_[r.from];
    const std::string what = std::string(f.name) + " 的参数 " + std::string(a.name);
    const std::string whatEn = "the argument " + std::string(a.name) + " of " + std::string(f.name);
    // A lone quote at the end of the expression is a Text token of one byte; without the size test
    // the length below would wrap around.
    const bool text = t.kind == Tok::Text && t.text.size() >= 2;
    const std::string_view inner = text ? t.text.substr(1, t.text.size() - 2) : std::string_view{};
    switch (a.type) {
      case ArgumentType::Number:
        // Other bare names pass, since a function named without brackets may give a number.
        if (text ||
            (t.kind == Tok::Name && (host::asciiLower(t.text) == "true" || host::asciiLower(t.text) == "false"))) {
          add(Code::ArgumentType, t.begin, t.end, what + " 要一个数值，不是 " + std::string(t.text),
              whatEn + " takes a number, not " + std::string(t.text));
        }
        break;
      case ArgumentType::Bool:
        if (text) {
          add(Code::ArgumentType, t.begin, t.end, what + " 要 true 或 false，不是文字 " + std::string(t.text),
              whatEn + " takes true or false, not the text " + std::string(t.text));
        }
        break;
      case ArgumentType::Text:
        // A text holding ${ is only complete once computed, so it cannot be compared with the
        // accepted values.
        if (text && !a.values.empty() && !inner.empty() && inner.find("${") == std::string_view::npos &&
            std::none_of(a.values.begin(), a.values.end(),
                         [&](std::string_view v) { return host::asciiLower(v) == host::asciiLower(inner); })) {
          std::string list;
          for (auto v : a.values) list += (list.empty() ? "" : ", ") + std::string(v);
          add(Code::ArgumentType, t.begin, t.end, what + " 不接受 " + std::string(t.text) + "；可用的值：" + list,
              whatEn + " does not take " + std::string(t.text) + "; it takes " + list);
        }
        break;
      case ArgumentType::Resource:
        // The problem marks the name without its quotes: for 'gold' at bytes 10 to 16 it covers 11
        // to 15.
        if (text && !inner.empty() && inner.find("${") == std::string_view::npos)
          resource(inner, t.begin + 1, t.end - 1);
        break;
      default: break;
    }
  }

  void resource(std::string_view name, int begin, int end) {
    // With no lookup given, resource names are not checked at all.
    if (resources_ && !resources_(name)) out_.push_back(unknownResource(name, begin, end));
  }

  void unknownFunction(const Token& t, const std::vector<std::string_view>& candidates, std::string_view zhWhat,
                       std::string_view enWhat) {
    // Two names are asked for so that a doubtful case shows: the message offers the nearest, but a
    // fix is set only when a single name is close.
    const auto near = nearestNames(candidates, t.text, 2);
    std::string zh = "游戏没有" + std::string(zhWhat) + " " + std::string(t.text);
    std::string en = "the game has no " + std::string(enWhat) + " " + std::string(t.text);
    if (!near.empty()) {
      zh += "；是不是 " + near[0] + "？";
      en += "; did you mean " + near[0] + "?";
    }
    auto& p = add(Code::UnknownFunction, t.begin, t.end, zh, en);
    if (near.size() == 1) p.fix = near[0];
  }

  // The problem covers the name alone: in hp(lesThan=5) only lesThan is marked, so a fix leaves
  // the value as it stands.
  void unknownArgument(const LogicFunction& f, const Token& t) {
    std::vector<std::string_view> names;
    for (const auto& a : f.arguments) names.push_back(a.name);
    const auto near = nearestNames(names, t.text, 2);
    std::string zh = std::string(f.name) + " 没有参数 " + std::string(t.text);
    std::string en = std::string(f.name) + " takes no argument " + std::string(t.text);
    if (!f.arguments.empty()) {
      zh += "（可用：" + joined(f.arguments, "、") + "）";
      en += " (it takes " + joined(f.arguments, ", ") + ")";
    }
    // equalTo beside greaterThan and lessThan: real mods write it, and what the game makes of it is not known.
    const bool compares = std::any_of(f.arguments.begin(), f.arguments.end(),
                                      [](const auto& a) { return a.name == "greaterThan" || a.name == "lessThan"; });
    if (compares && host::asciiLower(t.text) == "equalto") {
      zh += "；游戏是否读 equalTo 尚不确定，用 greaterThan 和 lessThan 夹住这个值才确定有效";
      en += "; whether the game reads equalTo is not known: greaterThan and lessThan around the value surely work";
    } else if (!near.empty()) {
      zh += "；是不是 " + near[0] + "？";
      en += "; did you mean " + near[0] + "?";
    }
    auto& p = add(Code::UnknownArgument, t.begin, t.end, zh, en);
    if (near.size() == 1) p.fix = near[0];
  }

  // An absent argument has no place of its own, so the whole call is marked, from the function's
  // name through its last token.
  void missing(const Link& l, std::string zh, std::string en) {
    const Token& first = tokens_[l.name];
    const Token& last = tokens_[l.after - 1];
    add(Code::MissingArgument, first.begin, last.end, std::move(zh), std::move(en));
  }

  // The reference holds only until the next add(), which may move the vector's contents; callers
  // set the fix at once.
  LogicProblem& add(Code code, int begin, int end, std::string zh, std::string en) {
    out_.push_back({code, begin, end, std::move(zh), std::move(en), std::nullopt});
    return out_.back();
  }
};

}  // namespace

// Gives the byte offset in `value` where the expression begins: 8 for "unitref self", 9 with a
// second space. Positions found in the part after it need this offset added to be places in
// `value`.
std::optional<size_t> unitReferenceStart(std::string_view value) {
  constexpr std::string_view kPrefix = "unitref ";
  if (value.size() <= kPrefix.size() || host::asciiLower(value.substr(0, kPrefix.size())) != kPrefix) {
    return std::nullopt;
  }
  const size_t start = value.find_first_not_of(' ', kPrefix.size());
  if (start == std::string_view::npos) return std::nullopt;  // the word alone: no expression after it
  return start;
}

// Only builds the report; the caller has already found that the name is unknown.
LogicProblem unknownResource(std::string_view name, int begin, int end) {
  const std::string n(name);
  return {Code::UnknownResource,
          begin,
          end,
          "资源 " + n + " 没有定义：模组里没有 [resource_" + n + "] 或 [global_resource_" + n + "]，游戏也没有这种资源",
          "no resource " + n + ": the mod has no [resource_" + n + "] or [global_resource_" + n +
              "], nor has the game one of that name",
          std::nullopt};
}

// Positions in the result are byte offsets into `expression`. An empty expression has no tokens
// and gives no problems.
std::vector<LogicProblem> checkLogicExpression(std::string_view expression, const ResourceLookup& resourceKnown) {
  return Walker(expression, resourceKnown).run();
}

}  // namespace unitpack::model
