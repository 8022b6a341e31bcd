// Signatures of notice texts: Ed25519, detached, keys and signatures carried
// as base64 (the standard alphabet, with padding).
//
// The publisher signs the exact bytes of a notice text with a secret key kept
// off the repository; the host checks them against the publisher's public key
// before it runs the text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace unitpack::host::signature {

struct KeyPair {
  std::string publicKey;  // base64 of 32 bytes
  std::string secretKey;  // base64 of 64 bytes
};

KeyPair generate();

// The detached signature of `message`, base64. Throws std::invalid_argument
// when the secret key is not base64 of 64 bytes.
std::string sign(std::string_view secretKey, std::string_view message);

enum class Verdict { Valid, NoKey, BadKey, NoSignature, BadSignature };

// Checks `signature` over the exact bytes of `message` against `publicKey`.
Verdict verify(const std::optional<std::string>& publicKey, std::string_view message,
               const std::optional<std::string>& signature);

// A short English phrase for the package log.
const char* describe(Verdict v);

}  // namespace unitpack::host::signature
