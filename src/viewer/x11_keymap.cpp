// The keymap of an X11 desktop, asked through Xlib. Kept in a file of its
// own: the X11 headers define macros (None, KeyPress, Status) that clash
// with Qt's and the viewer's names.

#include <QGuiApplication>
#include <QKeyEvent>

#include "viewer/key_table.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
// clang-format on

namespace brisca {
namespace {

// Printable ASCII keysyms are their characters.
char32_t KeysymCharacter(KeySym sym) {
  constexpr KeySym kFirstPrintable = 0x20;
  constexpr KeySym kLastPrintable = 0x7e;
  return sym >= kFirstPrintable && sym <= kLastPrintable ? static_cast<char32_t>(sym) : 0;
}

}  // namespace

std::optional<KeyLevels> KeyLevelsFromKeymap(const QKeyEvent& event) {
  const quint32 code = event.nativeScanCode();
  auto* x11 =
      qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->display() == nullptr || code == 0 || code > 255) return std::nullopt;
  Display* display = x11->display();
  // The layout group in use now: a desktop may switch layouts at any time.
  XkbStateRec state{};
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  // Asked afresh at every press: the connection's own copy of the keymap is
  // not renewed when the desktop switches layouts.
  XkbDescPtr keymap = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
  if (keymap == nullptr) return std::nullopt;
  const auto keycode = static_cast<KeyCode>(code);
  KeyLevels levels;
  if (const int groups = XkbKeyNumGroups(keymap, keycode); groups > 0) {
    const int group = state.group % groups;
    const int width = XkbKeyGroupWidth(keymap, keycode, group);
    if (width > 0) levels.plain = KeysymCharacter(XkbKeySymEntry(keymap, keycode, 0, group));
    if (width > 1) levels.shifted = KeysymCharacter(XkbKeySymEntry(keymap, keycode, 1, group));
  }
  XkbFreeKeyboard(keymap, 0, True);
  return levels;
}

}  // namespace brisca
