/*
 * Encodes text as a QR code, then draws its modules as coloured terminal text, two rows of modules
 * to a line.
 */
#include "serve/qr.h"

#include <qrencode.h>

#include <memory>

namespace unitpack::serve {

std::string qrLines(std::string_view text) {
  std::string data(text);
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeString8bit(data.c_str(), 0, QR_ECLEVEL_L),
                                                       &QRcode_free);
  if (!code) return {};
  constexpr int kQuiet = 2;
  const int width = code->width;
  auto dark = [&](int x, int y) {
    x -= kQuiet;
    y -= kQuiet;
    if (x < 0 || y < 0 || x >= width || y >= width) return false;
    return (code->data[y * width + x] & 1) != 0;
  };
  const int size = width + 2 * kQuiet;
  std::string out;
  // Width 21 gives size 25, so the last pass, y = 24, also asks for row 25, which dark() answers
  // as light, as it does the quiet zone.
  for (int y = 0; y < size; y += 2) {
    for (int x = 0; x < size; ++x) {
      // The upper half block in the top module's colour over the bottom module's.
      out += dark(x, y) ? "\x1b[30m" : "\x1b[97m";
      out += dark(x, y + 1) ? "\x1b[40m" : "\x1b[107m";
      out += "\u2580";
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace unitpack::serve
