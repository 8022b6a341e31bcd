// An output stream buffer that writes straight to a file descriptor, unbuffered,
// so that framed messages reach a pipe whole and at once (the server's output
// when a test or a benchmark speaks to it through pipes).
#pragma once

#include <unistd.h>
#include <streambuf>

namespace unitpack::lsp {

class FdStreamBuf : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd) : fd_(fd) {}

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::streamsize done = 0;
    while (done < n) {
      ssize_t w = ::write(fd_, s + done, static_cast<size_t>(n - done));
      if (w <= 0) return done;
      done += w;
    }
    return done;
  }
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    char ch = static_cast<char>(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  int fd_;
};

}  // namespace unitpack::lsp
