// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_hints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace yas {
namespace {

// Null without an application object or on a platform other than X11, and both setters then return
// at once. The connection is Qt's own and must not be closed here.
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp == nullptr ? nullptr
                                 : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
  // The 0 has the server create an unknown name, so XCB_ATOM_NONE means the request failed. Each
  // call waits for the server's answer.
  const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
  // xcb allocates the reply with malloc and leaves the caller to free it.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

void SetNoWindowButtons(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  const xcb_atom_t hints = Atom(connection, "_MOTIF_WM_HINTS");
  if (hints == XCB_ATOM_NONE) return;
  // flags, functions, decorations, input mode, status (Motif's MwmUtil.h).
  constexpr uint32_t kFunctionsGiven = 1, kDecorationsGiven = 2;
  constexpr uint32_t kMove = 4;
  constexpr uint32_t kBorder = 2, kTitle = 8;
  // Works out as {3, 4, 10, 0, 0}: flags 1|2 mark the next two words as given, move is the one
  // function listed, and the decorations are 2|8.
  const std::array<uint32_t, 5> motif{kFunctionsGiven | kDecorationsGiven, kMove,
                                      kBorder | kTitle, 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      hints, hints, 32, motif.size(), motif.data());
  xcb_flush(connection);
}

void SetNoTaskbarEntry(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
  const std::array<xcb_atom_t, 2> skip{Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                       Atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
  if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE) return;
  // Appending keeps states already in the list, where replacing would drop them; a second call
  // adds the same two atoms again. The length counts 32-bit items, not bytes.
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()),
                      state, XCB_ATOM_ATOM, 32, skip.size(), skip.data());
  xcb_flush(connection);
}

}  // namespace yas
