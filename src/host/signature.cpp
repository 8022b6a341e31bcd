#include "host/signature.h"

#include "host/base64.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace unitpack::host::signature {

namespace {

void init() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

std::string toBase64(const unsigned char* bytes, size_t n) {
  return base64(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

// Exactly `size` bytes decoded from base64 (blanks around it ignored), or nullopt.
std::optional<std::vector<unsigned char>> fromBase64(std::string_view text, size_t size) {
  size_t b = text.find_first_not_of(" \t\r\n");
  size_t e = text.find_last_not_of(" \t\r\n");
  if (b == std::string_view::npos) return std::nullopt;
  text = text.substr(b, e - b + 1);
  std::vector<unsigned char> out(size + 3);
  size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size() || len != size) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

}  // namespace

KeyPair generate() {
  init();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  KeyPair pair{toBase64(pk, sizeof pk), toBase64(sk, sizeof sk)};
  sodium_memzero(sk, sizeof sk);
  return pair;
}

std::string sign(std::string_view secretKey, std::string_view message) {
  init();
  auto sk = fromBase64(secretKey, crypto_sign_SECRETKEYBYTES);
  if (!sk) throw std::invalid_argument("not an Ed25519 secret key (base64 of 64 bytes)");
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       sk->data());
  sodium_memzero(sk->data(), sk->size());
  return toBase64(sig, sizeof sig);
}

Verdict verify(const std::optional<std::string>& publicKey, std::string_view message,
               const std::optional<std::string>& signature) {
  init();
  if (!publicKey || publicKey->empty()) return Verdict::NoKey;
  auto pk = fromBase64(*publicKey, crypto_sign_PUBLICKEYBYTES);
  if (!pk) return Verdict::BadKey;
  if (!signature) return Verdict::NoSignature;
  auto sig = fromBase64(*signature, crypto_sign_BYTES);
  if (!sig) return Verdict::BadSignature;
  int r = crypto_sign_verify_detached(sig->data(), reinterpret_cast<const unsigned char*>(message.data()),
                                      message.size(), pk->data());
  return r == 0 ? Verdict::Valid : Verdict::BadSignature;
}

const char* describe(Verdict v) {
  switch (v) {
    case Verdict::Valid: return "the signature verifies";
    case Verdict::NoKey: return "no publisher key is set";
    case Verdict::BadKey: return "the publisher key is not an Ed25519 public key in base64";
    case Verdict::NoSignature: return "the text carries no signature";
    case Verdict::BadSignature: return "the signature does not verify against the publisher key";
  }
  return "";
}

}  // namespace unitpack::host::signature
