// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers see of the window: its role as a frame, the status bar's role,
// the calendar choice as one group, a date picker that refuses what is not a date, and
// announcements of new results that leave the focus where it is.
#pragma once

#include "ui/announcer.h"

namespace yas {

// Gives Qt the accessible faces of the window's own classes: those InstallAnnouncerFaces
// gives, StatusBar (a status bar), the calendar group (a grouping) and DatePicker (a spin
// box whose text is entered through EnterText). Installed once; later calls do nothing.
void InstallAccessibleFaces();

}  // namespace yas
