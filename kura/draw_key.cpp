// SPDX-License-Identifier: GPL-3.0-or-later
#include "kura/draw_key.h"

#include <nettle/sha2.h>

#include <cstdint>

namespace yas::kura {

std::string Sha256Hex(std::string_view text) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * sizeof digest);
  // The high four bits come first, so the byte 0xAF gives "af" and the whole digest 64 characters.
  for (const std::uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

std::string DrawKey(std::string_view seed, std::string_view fingerprint, unsigned number) {
  std::string text;
  // The 16 bytes cover three line feeds and the ten digits of the largest 32-bit number.
  text.reserve(seed.size() + fingerprint.size() + 16);
  // The line feed after the number belongs to the hashed text too; dropping it would change every
  // key.
  text.append(seed).append("\n").append(fingerprint).append("\n").append(std::to_string(number)).append("\n");
  return Sha256Hex(text);
}

}  // namespace yas::kura
