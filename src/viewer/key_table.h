#pragma once

// The viewer's one key table. Qt key events are translated to the Windows
// virtual-key numbers so that the table keeps the numbers the keypad layout
// was designed with; the navigation bar, the page view and the main frame all
// run the same table, so the keypad and arrow keys work wherever the focus is.

#include <optional>

class QKeyEvent;

namespace brisca {

class CTavoloDoc;

inline constexpr int kVkPause = 19;
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;
inline constexpr int kVk0 = 48;
inline constexpr int kVk9 = 57;
inline constexpr int kVkNumpad0 = 96;
inline constexpr int kVkNumpad9 = 105;
inline constexpr int kVkMultiply = 106;
inline constexpr int kVkAdd = 107;
inline constexpr int kVkSubtract = 109;
inline constexpr int kVkDecimal = 110;
inline constexpr int kVkDivide = 111;
// The keypad's Enter: Windows gives it the main Enter's number with the
// extended-key flag, here folded into one number.
inline constexpr int kVkKeypadEnter = 0x10D;
inline constexpr int kVkOem1 = 186;     // the colon / asterisk key of a Japanese keyboard
inline constexpr int kVkOemPlus = 187;  // the semicolon / plus key
inline constexpr int kVkOemMinus = 189;
inline constexpr int kVkOem2 = 191;  // the slash key

// What a main-keyboard key types on the active layout, without and with
// Shift; 0 where it types no printable ASCII character.
struct KeyLevels {
  char32_t plain = 0;
  char32_t shifted = 0;
};

// The virtual-key number Windows gives a main-keyboard key on the active
// layout, found from what the key types at either level: a digit makes it
// that digit's key (Shift+8 is the 8 key), then "+" the plus key, "-" the
// minus key, ":" the colon key (VK_OEM_1), "/" the slash key. The US "=+" and
// the Japanese ";+" key are both the plus key, the US ";:" and the Japanese
// ":*" key both VK_OEM_1. 0 for any other key.
int VirtualKeyOfLevels(const KeyLevels& levels);

// What the pressed key types on the active layout, asked of the desktop's
// keymap by the event's native scan code; nullopt where the desktop cannot be
// asked (no X11 display, a synthetic event).
std::optional<KeyLevels> KeyLevelsFromKeymap(const QKeyEvent& event);

// The virtual-key number of a key press; 0 for keys the viewer has no use for.
// Keypad keys (Qt::KeypadModifier) get the keypad numbers, distinct from the
// top-row digits and the main keyboard's punctuation. Main-keyboard keys are
// judged by the key (VirtualKeyOfLevels); where the keymap cannot be asked,
// by the character typed as on the Japanese layout.
int VirtualKeyFromEvent(const QKeyEvent& event);

// The digit (0-9) of a digit key: 48-57 on the main keyboard, 96-105 on the
// keypad.
int DigitOfVirtualKey(int vk);

enum class KeyAction {
  None,
  Back,
  Forward,
  NextPage,
  PrevPage,
  TextSize,
  Contents,
  Digit,
  Bookmark,
  BookmarkList
};

// What the table does with a virtual key.
KeyAction ActionForVirtualKey(int vk);

// Runs the table's action for `vk` on the document's navigation bar or the
// document itself. True when the key belongs to the table (and is consumed),
// also when the action's button is disabled and nothing happens.
bool RunKeyTable(int vk, CTavoloDoc& doc);

}  // namespace brisca
