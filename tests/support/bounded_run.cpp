/*
 * Forks and execs the program with its standard streams on pipes, pumps them from one poll loop
 * until the child has closed both outputs, and reaps it last. Limits are set between fork and
 * exec, so they bind the child alone. A fourth pipe holds back the memory sampling until the exec
 * is done. SIGPIPE stays ignored in the calling process afterwards.
 */
#include "support/bounded_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace unitpack::testing {

namespace {

constexpr size_t kKept = size_t{4} << 20;
constexpr size_t kKeptEnd = size_t{64} << 10;

void limit(int resource, rlim_t value) {
  rlimit r{value, value};
  ::setrlimit(resource, &r);
}

// The peak resident set of the running program (VmHWM, which starts afresh at
// exec, unlike ru_maxrss, which keeps the forked test's own); 0 once it has ended.
long residentPeakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace

// GCC announces the sanitizer by a macro, Clang through __has_feature, whose existence is tested
// first because other compilers could not parse the call.
bool addressSpaceIsBounded() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

std::string BoundedResult::describe() const {
  std::string how = signal ? "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")"
                           : "exit " + std::to_string(exitCode);
  return how + "; stderr ends: " + err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
}

BoundedResult runBounded(const std::vector<std::string>& args, const Bounds& bounds, const std::string& input) {
  BoundedResult r;
  int in[2], out[2], err[2], execed[2];
  // Without close-on-exec the child would keep its own copy of in[1] and never see its input end.
  // The dup2 copies on 0 to 2 do not inherit the flag.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
      ::pipe2(execed, O_CLOEXEC) != 0) {
    return r;
  }
  std::vector<std::string> all = {UNITPACK_TEST_BINARY, "--package", UNITPACK_TEST_ARCHIVE};
  all.insert(all.end(), args.begin(), args.end());
  // Built before the fork, so the child need not allocate; the pointers lead into `all`, which
  // must not change from here on.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (bounds.addressSpace && addressSpaceIsBounded()) limit(RLIMIT_AS, bounds.addressSpace);
    if (bounds.cpuSeconds) limit(RLIMIT_CPU, static_cast<rlim_t>(bounds.cpuSeconds));
    if (bounds.openFiles) limit(RLIMIT_NOFILE, static_cast<rlim_t>(bounds.openFiles));
    if (bounds.data && addressSpaceIsBounded()) limit(RLIMIT_DATA, bounds.data);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // The exec closes this pipe: from then on the child's VmHWM is the program's own.
  ::close(execed[1]);
  char ignored;
  // Nothing is written to this pipe: the read returns 0 once the exec, or the _exit after a failed
  // one, closes the last write end.
  while (::read(execed[0], &ignored, 1) < 0 && errno == EINTR) {
  }
  ::close(execed[0]);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);
  size_t sent = 0;
  if (input.empty()) ::close(in[1]);
  // Written only as far as the pipe takes: a blocking write of a large input
  // would wait for a child that itself waits for its output to be read.
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  bool inOpen = !input.empty(), outOpen = true, errOpen = true;
  char buffer[65536];
  while (outOpen || errOpen) {
    r.peakResidentKb = std::max(r.peakResidentKb, residentPeakKb(pid));
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    // The 100 ms timeout keeps the memory sampling going while the child is silent.
    if (::poll(fds, inOpen ? 3 : 2, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe can report POLLHUP without POLLIN; the read then returns 0 and marks the
      // stream done.
      if (!(i == 0 ? outOpen : errOpen) || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
        continue;
      }
      std::string& kept = i == 0 ? r.out : r.err;
      // Bytes beyond the first 4 MiB are still read, then dropped, or the child would block on a
      // full pipe.
      if (kept.size() < kKept) kept.append(buffer, std::min(static_cast<size_t>(n), kKept - kept.size()));
      if (i == 0) {
        r.outBytes += static_cast<size_t>(n);
        r.outEnd.append(buffer, static_cast<size_t>(n));
        // Trimmed only past 128 KiB, to spare an erase per read: 100000 bytes plus 40000 make
        // 140000, cut to the last 65536.
        if (r.outEnd.size() > 2 * kKeptEnd) r.outEnd.erase(0, r.outEnd.size() - kKeptEnd);
      }
    }
    if (inOpen && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = ::write(in[1], input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
      // EPIPE from a child that stopped reading ends the feeding just as complete input does.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
        ::close(in[1]);
        inOpen = false;
      }
    }
  }
  if (inOpen) ::close(in[1]);
  ::close(out[0]);
  ::close(err[0]);
  if (r.outEnd.size() > kKeptEnd) r.outEnd.erase(0, r.outEnd.size() - kKeptEnd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace unitpack::testing
