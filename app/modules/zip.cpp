// SPDX-License-Identifier: GPL-3.0-or-later
// yasliste's module for .xlsx and .ods workbooks (libzip, expat).
#include "formats/format_module.h"

using namespace yas::formats;

YAS_FORMAT_MODULE(.isOdsPackage = IsOdsPackage, .openXlsx = OpenXlsxReader,
                  .openXlsxBytes = OpenXlsxReaderFromBytes, .openOds = OpenOdsReader,
                  .openOdsBytes = OpenOdsReaderFromBytes)
