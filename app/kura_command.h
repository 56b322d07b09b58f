// SPDX-License-Identifier: GPL-3.0-or-later
// `yasliste kura`: the pre-school draw from the command line.
#pragma once

#include <string>
#include <vector>

namespace yas::app {

// The arguments after "kura"; the exit status.
int RunKura(const std::vector<std::string>& args, const char* version);

}  // namespace yas::app
