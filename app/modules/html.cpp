// SPDX-License-Identifier: GPL-3.0-or-later
// yasliste's module for web pages' tables (libxml2).
#include "formats/format_module.h"

using namespace yas::formats;

YAS_FORMAT_MODULE(.looksLikeHtml = LooksLikeHtml, .openHtml = OpenHtmlTableReader)
