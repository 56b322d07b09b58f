// SPDX-License-Identifier: GPL-3.0-or-later
// yasliste's module for Excel 97–2003 workbooks (freexl).
#include "formats/format_module.h"

using namespace yas::formats;

YAS_FORMAT_MODULE(.openXls = OpenXlsReader, .openXlsBytes = OpenXlsReaderFromBytes)
