/*
 * Builds a graph of a mod's files and units, cuts it down to one unit on request, writes it as DOT
 * and has Graphviz's dot turn that into SVG. Builder makes the whole graph first, and around()
 * then copies the part that concerns the unit, so both forms come from the same nodes and edges.
 * Edges refer to nodes by their index in the node vector, so nodes may be appended but not
 * reordered or removed without renumbering the edges. The SVG step works on DOT text alone and
 * knows nothing of the mod.
 */
#include "model/graph.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "host/text.h"
#include "model/merge.h"
#include "model/merged_view.h"

// POSIX leaves this declaration to the program; it hands our environment on to dot.
extern char** environ;

namespace unitpack::model {

namespace {

bool isAllUnitsTemplate(const ModFile& f) { return f.path().filename() == "all-units.template"; }

// Collects nodes and edges, with ids_ mapping each node's id to its index so that a file or unit
// met again reuses its node. The "file:" and "unit:" prefixes keep a file and a unit of the same
// name apart.
class Builder {
 public:
  explicit Builder(const Mod& mod) : mod_(mod) {}

  size_t file(const ModFile& f) {
    size_t n = node(GraphNode::Kind::File, "file:" + displayPath(mod_, f.path()), displayPath(mod_, f.path()));
    g_.nodes[n].loaded = f.loadedAsUnit();
    return n;
  }
  // Returns the index of the node with this id, adding it if new. The first caller's label stays:
  // a unit met as "Tank" and later as "tank" is one node labelled "Tank".
  size_t node(GraphNode::Kind kind, const std::string& id, const std::string& label) {
    auto [it, added] = ids_.emplace(id, g_.nodes.size());
    if (added) g_.nodes.push_back({kind, id, label});
    return it->second;
  }
  size_t unit(std::string_view name) {
    size_t n = node(GraphNode::Kind::Unit, "unit:" + host::asciiLower(name), std::string(name));
    // Taken only after node() has run, since its push_back may move the vector and leave an
    // earlier reference dangling.
    GraphNode& u = g_.nodes[n];
    // Dangling only where the check finds it missing; any other name the mod
    // lacks is drawn as the game's: the game's known units, and a name the
    // game may have (its list is not known to be whole).
    u.missing = mod_.unitSurelyMissing(name);
    u.game = !mod_.hasUnitNamed(name) && !u.missing;
    return n;
  }
  // Copies the target's missing flag as it is now, so the flag has to be set before the edge is
  // added.
  void edge(GraphEdge::Kind kind, size_t from, size_t to, std::string key = {}) {
    g_.edges.push_back({kind, from, to, std::move(key), g_.nodes[to].missing});
  }

  // Call it once: it moves the graph out of the builder.
  ModGraph build() {
    auto files = mod_.files();
    for (const auto* f : files) file(*f);  // files first, in path order
    for (const auto* f : files) {
      size_t me = file(*f);
      if (f->kind == FileKind::Unit) {
        for (const auto* t : mod_.allUnitsTemplates(*f)) edge(GraphEdge::Kind::AllUnits, me, file(*t));
      }
      for (const auto& c : copySources(mod_, *f)) {
        std::string written(c.ref->name());
        if (c.file) {
          // The all-units template counts as a plain copy when a file names it itself; the
          // AllUnits kind is kept for the edges added above.
          bool tmpl = c.file->kind == FileKind::Template && !isAllUnitsTemplate(*c.file);
          edge(tmpl ? GraphEdge::Kind::Template : GraphEdge::Kind::CopyFrom, me, file(*c.file));
        } else if (!c.path) {
          // No path to show, so the text as written in the file serves as both id and label.
          size_t n = node(GraphNode::Kind::File, "file:" + std::string(c.ref->text), std::string(c.ref->text));
          g_.nodes[n].game = true;
          edge(GraphEdge::Kind::CopyFrom, me, n);
        } else {
          // A path was worked out but no file is there: the node stands for the absent file, and
          // the edge to it becomes dangling.
          std::string shown = displayPath(mod_, *c.path);
          size_t n = node(GraphNode::Kind::File, "file:" + shown, shown);
          g_.nodes[n].missing = true;
          edge(GraphEdge::Kind::CopyFrom, me, n);
        }
      }
      if (!f->unitName.empty()) edge(GraphEdge::Kind::Defines, me, unit(f->unitName));
      for (const auto& r : f->references) {
        if (r.kind != RefKind::Unit) continue;
        std::string key = "[" + std::string(r.sectionName(f->source)) + "] " + std::string(r.key(f->source));
        edge(GraphEdge::Kind::Reference, me, unit(r.name()), std::move(key));
      }
    }
    return std::move(g_);
  }

 private:
  const Mod& mod_;
  ModGraph g_;
  std::map<std::string, size_t> ids_;
};

bool inherits(GraphEdge::Kind k) {
  return k == GraphEdge::Kind::CopyFrom || k == GraphEdge::Kind::Template || k == GraphEdge::Kind::AllUnits;
}

// What concerns one unit node: its files, what they read and what reads them,
// the units they name and the files that name it.
ModGraph around(const ModGraph& g, size_t unitNode) {
  std::set<size_t> files;
  for (const auto& e : g.edges) {
    if (e.kind == GraphEdge::Kind::Defines && e.to == unitNode) files.insert(e.from);
  }
  // What they read, and what reads them, through the inheritance.
  std::set<size_t> defining = files;
  // Both passes start from the defining files, not from what the first pass found. If A and B both
  // copy T, the graph around A's unit gets T but not B, which going back from T would pull in. The
  // insert into files also ends the walk when files copy each other in a circle.
  for (bool forward : {true, false}) {
    std::set<size_t> todo = defining;
    while (!todo.empty()) {
      size_t n = *todo.begin();
      todo.erase(todo.begin());
      for (const auto& e : g.edges) {
        if (!inherits(e.kind)) continue;
        size_t from = forward ? e.from : e.to, to = forward ? e.to : e.from;
        if (from == n && files.insert(to).second) todo.insert(to);
      }
    }
  }
  std::set<size_t> kept = files;
  kept.insert(unitNode);
  std::vector<const GraphEdge*> edges;
  for (const auto& e : g.edges) {
    // Inheritance needs both ends among the files found. A definition or reference needs only its
    // source there, which brings in the units those files name. A reference to the unit itself
    // counts from anywhere, but its file joins only kept, so that file's other references stay
    // out.
    bool in = (inherits(e.kind) && files.count(e.from) && files.count(e.to)) ||
              ((e.kind == GraphEdge::Kind::Defines || e.kind == GraphEdge::Kind::Reference) && files.count(e.from)) ||
              (e.kind == GraphEdge::Kind::Reference && e.to == unitNode);
    if (!in) continue;
    kept.insert(e.from);
    kept.insert(e.to);
    edges.push_back(&e);
  }
  ModGraph out;
  std::map<size_t, size_t> place;
  // The set runs in ascending order, so nodes keep their relative order. With 2, 5 and 9 kept,
  // place maps them to 0, 1 and 2, and an edge from 5 to 9 becomes one from 1 to 2.
  for (size_t n : kept) {
    place[n] = out.nodes.size();
    out.nodes.push_back(g.nodes[n]);
  }
  for (const auto* e : edges) {
    GraphEdge copy = *e;
    copy.from = place[e->from];
    copy.to = place[e->to];
    out.edges.push_back(std::move(copy));
  }
  return out;
}

// Makes text fit inside a DOT quoted string: quotes and backslashes get a backslash, and line
// breaks become spaces.
std::string escaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' || c == '\r' ? ' ' : c;
  }
  return out;
}
std::string dotString(std::string_view s) { return "\"" + escaped(s) + "\""; }

}  // namespace

// The names go into the DOT output both as the kind attribute and as the visible label.
const char* edgeKindName(GraphEdge::Kind k) {
  switch (k) {
    case GraphEdge::Kind::CopyFrom: return "copyFrom";
    case GraphEdge::Kind::Template: return "template";
    case GraphEdge::Kind::AllUnits: return "all-units.template";
    case GraphEdge::Kind::Defines: return "defines";
    case GraphEdge::Kind::Reference: return "reference";
  }
  return "";
}

// An empty unit gives the whole graph. Otherwise the name is matched whatever its ASCII letter
// case, and nullopt is returned when the mod has no such node or when it is a missing unit or one
// of the game's.
std::optional<ModGraph> modGraph(const Mod& mod, const std::string& unit) {
  ModGraph whole = Builder(mod).build();
  if (unit.empty()) return whole;
  std::string id = "unit:" + host::asciiLower(unit);
  for (size_t i = 0; i < whole.nodes.size(); ++i) {
    if (whole.nodes[i].id == id && !whole.nodes[i].missing && !whole.nodes[i].game) return around(whole, i);
  }
  return std::nullopt;
}

std::string graphDot(const ModGraph& g) {
  std::string out =
      "digraph mod {\n  rankdir=LR;\n  node [fontname=\"sans-serif\", fontsize=11];\n"
      "  edge [fontname=\"sans-serif\", fontsize=9];\n";
  for (const auto& n : g.nodes) {
    bool file = n.kind == GraphNode::Kind::File;
    out += "  " + dotString(n.id) + " [kind=" + (file ? "\"file\"" : "\"unit\"") + ", label=" + dotString(n.label) +
           ", shape=" + (file ? "box" : "ellipse");
    // The first match decides: missing goes before game, and game before the looks for files and
    // units. A loaded file matches none and stays a plain box.
    if (n.missing) {
      out += ", dangling=\"true\", color=\"red\", fontcolor=\"red\", style=\"dashed\"";
    } else if (n.game) {
      out += ", game=\"true\", color=\"gray50\", fontcolor=\"gray35\"";
    } else if (file && !n.loaded) {
      out += ", style=\"rounded\"";
    } else if (!file) {
      out += ", style=\"filled\", fillcolor=\"lightyellow\"";
    }
    out += "];\n";
  }
  for (const auto& e : g.edges) {
    // Labelled with its kind, and a reference with its key below.
    std::string label = edgeKindName(e.kind);
    // The \n is DOT's own line break and must not be escaped, so only the key goes through
    // escaped() and the label is later quoted by hand instead of with dotString.
    if (!e.key.empty()) label += "\\n" + escaped(e.key);
    out += "  " + dotString(g.nodes[e.from].id) + " -> " + dotString(g.nodes[e.to].id) + " [kind=\"" +
           edgeKindName(e.kind) + "\", label=\"" + label + "\"";
    if (!e.key.empty()) out += ", key=" + dotString(e.key);
    if (e.dangling) out += ", dangling=\"true\", color=\"red\", fontcolor=\"red\", style=\"dashed\"";
    if (e.kind == GraphEdge::Kind::Defines) out += ", arrowhead=\"none\", style=\"dotted\"";
    out += "];\n";
  }
  return out + "}\n";
}

// Returns the SVG, or nullopt with the reason in error. Feeding dot from a file leaves one pipe to
// serve, so the two processes cannot block each other by writing at the same time.
std::optional<std::string> dotToSvg(const std::string& dot, std::string& error) {
  // dot reads the graph from a temporary file and writes SVG to a pipe.
  char name[] = "/tmp/unitpack-graph-XXXXXX";
  // mkstemp fills in the X's, so name has to be a writable array. Once the name is unlinked, the
  // open descriptor alone keeps the file alive, and nothing is left behind on any return.
  int in = ::mkstemp(name);
  if (in < 0) {
    error = std::string("cannot make a temporary file for Graphviz: ") + std::strerror(errno);
    return std::nullopt;
  }
  ::unlink(name);
  // The rewind is needed because dot inherits this descriptor with its file offset: left at the
  // end, it would read an empty graph.
  if (::write(in, dot.data(), dot.size()) != static_cast<ssize_t>(dot.size()) || ::lseek(in, 0, SEEK_SET) != 0) {
    error = std::string("cannot write the graph for Graphviz: ") + std::strerror(errno);
    ::close(in);
    return std::nullopt;
  }
  int pipes[2];
  if (::pipe(pipes) != 0) {
    error = std::string("cannot start Graphviz: ") + std::strerror(errno);
    ::close(in);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, the graph becomes standard input and the pipe's write end standard output.
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipes[0]);
  char dotName[] = "dot", format[] = "-Tsvg";
  char* argv[] = {dotName, format, nullptr};
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "dot", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in);
  ::close(pipes[1]);
  // posix_spawnp returns its error number instead of setting errno, hence strerror(spawned).
  if (spawned != 0) {
    ::close(pipes[0]);
    error = spawned == ENOENT ? "Graphviz's dot is not installed (apt-get install graphviz)"
                              : std::string("cannot start Graphviz's dot: ") + std::strerror(spawned);
    return std::nullopt;
  }
  std::string svg;
  char buf[65536];
  // Reads until end of file, which comes only once every write end is closed, our own copy
  // included. A read interrupted by a signal is tried again.
  for (;;) {
    ssize_t n = ::read(pipes[0], buf, sizeof buf);
    if (n > 0) {
      svg.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipes[0]);
  int status = 0;
  // Waits only after the output is read: waiting first could hang for good, with dot blocked on a
  // full pipe.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit status of 0 with no output counts as a failure too, so a returned string is never
  // empty.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || svg.empty()) {
    error = "Graphviz's dot failed to draw the graph";
    return std::nullopt;
  }
  return svg;
}

}  // namespace unitpack::model
