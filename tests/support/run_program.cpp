#include "support/run_program.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace unitpack::testing {

namespace {

std::vector<std::string> environment(const std::vector<std::string>& changes) {
  std::vector<std::string> out;
  auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& c) { return name(c) == name(entry); });
    if (!changed) out.push_back(entry);
  }
  for (const auto& c : changes) {
    if (c.find('=') != std::string::npos) out.push_back(c);
  }
  return out;
}

// The program's arguments and environment, made before the fork: the child
// of a process with threads may only call what is safe in a signal handler.
struct Exec {
  std::string path, folder;
  std::vector<std::string> args, env;
  std::vector<char*> argv, envp;
  Exec(const std::string& program, const ProgramRun& run)
      : path(program), folder(run.workingFolder), args(run.args), env(environment(run.env)) {
    args.insert(args.begin(), path);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  // In the child: runs the program, or ends with 127.
  [[noreturn]] void run() const {
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
};

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads every descriptor to its end (a terminal's end is EIO once the child is gone).
void drain(std::vector<std::pair<int, std::string*>> sources) {
  char buffer[4096];
  while (!sources.empty()) {
    std::vector<pollfd> fds;
    for (const auto& s : sources) fds.push_back({s.first, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (size_t i = fds.size(); i-- > 0;) {
      if (!fds[i].revents) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sources[i].second->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        sources.erase(sources.begin() + static_cast<long>(i));
      }
    }
  }
}

}  // namespace

ProgramResult runProgram(const std::string& path, const ProgramRun& run) {
  ProgramResult result;
  const Exec program(path, run);
  if (run.terminal) {
    int terminal = -1;
    winsize size{};
    size.ws_col = 200;
    size.ws_row = 50;
    pid_t pid = ::forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) return result;
    if (pid == 0) program.run();
    drain({{terminal, &result.out}});
    result.code = waitFor(pid);
    result.out.erase(std::remove(result.out.begin(), result.out.end(), '\r'), result.out.end());
    return result;
  }
  int in[2], out[2], err[2];
  if (::pipe(in) != 0) return result;
  if (::pipe(out) != 0 || ::pipe(err) != 0) {
    for (int fd : {in[0], in[1]}) ::close(fd);
    return result;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    program.run();
  }
  for (int fd : {in[0], out[1], err[1]}) ::close(fd);
  if (pid < 0) {
    for (int fd : {in[1], out[0], err[0]}) ::close(fd);
    return result;
  }
  // The input fits in the pipe, so writing it whole never waits for the program.
  for (size_t at = 0; at < run.input.size();) {
    ssize_t n = ::write(in[1], run.input.data() + at, run.input.size() - at);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) at += static_cast<size_t>(n);
  }
  ::close(in[1]);
  drain({{out[0], &result.out}, {err[0], &result.err}});
  result.code = waitFor(pid);
  return result;
}

}  // namespace unitpack::testing
