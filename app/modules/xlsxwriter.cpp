// SPDX-License-Identifier: GPL-3.0-or-later
// yasliste's module that writes .xlsx workbooks (zlib and minizip).
#include "formats/format_module.h"

using namespace yas::formats;

YAS_FORMAT_MODULE(.makeXlsxWriter = MakeXlsxWriter)
