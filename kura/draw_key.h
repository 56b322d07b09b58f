// SPDX-License-Identifier: GPL-3.0-or-later
// The draw's arithmetic that anyone can redo with sha256sum: the SHA-256 of a text in hex,
// and each applicant's key. No Qt.
#pragma once

#include <string>
#include <string_view>

namespace yas::kura {

// The SHA-256 of `text`'s bytes in lower-case hex, as sha256sum prints it.
std::string Sha256Hex(std::string_view text);

// An applicant's key: the SHA-256 of the seed as it was typed, the list's fingerprint and
// the applicant's draw number, each followed by a line feed. In a shell:
//   printf '%s\n%s\n%s\n' "$seed" "$fingerprint" "$number" | sha256sum
std::string DrawKey(std::string_view seed, std::string_view fingerprint, unsigned number);

}  // namespace yas::kura
