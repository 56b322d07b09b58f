// SPDX-License-Identifier: GPL-3.0-or-later
// Advice on kindergarten and primary-school enrolment, chosen by age in whole months.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace yas {

// The advice text (lines joined by a lone carriage return), or none below 36 months.
std::optional<std::string> EnrolmentAdvice(std::uint16_t totalMonths);

}  // namespace yas
