// SPDX-License-Identifier: GPL-3.0-or-later
// Window-manager hints that Qt gives no way to ask for on X11. Elsewhere they do nothing.
#pragma once

class QWidget;

namespace yas {

// Motif hints for a window with a title and a border but no buttons: the window may be
// moved, not resized, minimised, maximised or closed by the window manager. Qt writes
// Motif hints only with a button among them; without one, window managers fall back to
// offering every button. Call on a created window before it is mapped (showEvent).
void SetNoWindowButtons(QWidget* window);

// Keeps a window off taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR, _SKIP_PAGER).
// Qt adds its own states to these when it maps the window. Call before it is mapped.
void SetNoTaskbarEntry(QWidget* window);

}  // namespace yas
