/*
 * Turns a Qt key press into a Windows virtual-key number, turns that number into one of the
 * table's actions, then runs it. VirtualKeyFromEvent judges keypad keys by Qt::KeypadModifier,
 * then arrows and Pause, then asks the keymap what the key types, and falls back to the Qt key
 * read as on the Japanese layout. RunKeyTable classes the number with ActionForVirtualKey and
 * sends digits and bookmarks to the document and the rest to its navigation bar.
 */
#include "viewer/key_table.h"

#include <QKeyEvent>
#include <utility>

#include "viewer/menu_view.h"
#include "viewer/tavolo_doc.h"

namespace brisca {
namespace {

// The cursor keys, from the keypad or not; 0 for any other key.
int ArrowKey(int key) {
  switch (key) {
    case Qt::Key_Left:
      return kVkLeft;
    case Qt::Key_Up:
      return kVkUp;
    case Qt::Key_Right:
      return kVkRight;
    case Qt::Key_Down:
      return kVkDown;
    default:
      return 0;
  }
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

// Digits win over punctuation at both levels, so a key typing "8" and "*" is the 8 key (56).
// Otherwise the first of +, -, :, / found at either level picks the key: the Japanese ":*" key
// gives VK_OEM_1 (186), and the US "=+" key gives the plus key (187).
int VirtualKeyOfLevels(const KeyLevels& levels) {
  for (const char32_t c : {levels.plain, levels.shifted}) {
    if (IsDigit(c)) return kVk0 + static_cast<int>(c - U'0');
  }
  constexpr std::pair<char32_t, int> kByCharacter[] = {
      {U'+', kVkOemPlus}, {U'-', kVkOemMinus}, {U':', kVkOem1}, {U'/', kVkOem2}};
  for (const auto& [character, vk] : kByCharacter) {
    if (levels.plain == character || levels.shifted == character) return vk;
  }
  return 0;
}

int VirtualKeyFromEvent(const QKeyEvent& event) {
  const int key = event.key();
  if (event.modifiers().testFlag(Qt::KeypadModifier)) {
    // Qt's digit keys are consecutive, so keypad 7 gives 96 + 7 = 103.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return kVkNumpad0 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk:
        return kVkMultiply;
      case Qt::Key_Plus:
        return kVkAdd;
      case Qt::Key_Minus:
        return kVkSubtract;
      case Qt::Key_Slash:
        return kVkDivide;
      // A keypad's decimal key gives "." or "," by the layout.
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return kVkDecimal;
      case Qt::Key_Enter:
        return kVkKeypadEnter;
      default:
        // With Num Lock off the keypad sends the cursor keys; they keep their
        // meaning as arrows.
        return ArrowKey(key);
    }
  }
  if (const int arrow = ArrowKey(key); arrow != 0) return arrow;
  if (key == Qt::Key_Pause) return kVkPause;
  // When the keymap answers, its number is final even when it is 0; the Qt-key guesses below run
  // only when the keymap cannot be asked.
  if (const std::optional<KeyLevels> levels = KeyLevelsFromKeymap(event)) {
    return VirtualKeyOfLevels(*levels);
  }
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return kVk0 + (key - Qt::Key_0);
  switch (key) {
    // On the Japanese layout ":" and "*" share one key, ";" and "+" another,
    // "-" and "=" a third, "/" and "?" a fourth.
    case Qt::Key_Colon:
    case Qt::Key_Asterisk:
      return kVkOem1;
    case Qt::Key_Semicolon:
    case Qt::Key_Plus:
      return kVkOemPlus;
    case Qt::Key_Minus:
    case Qt::Key_Equal:
      return kVkOemMinus;
    case Qt::Key_Slash:
    case Qt::Key_Question:
      return kVkOem2;
    default:
      return 0;
  }
}

// Numbers from 96 up are keypad digits: 103 and 55 both give 7. The result is meaningful only for
// numbers that ActionForVirtualKey classes as Digit.
int DigitOfVirtualKey(int vk) { return vk >= kVkNumpad0 ? vk - kVkNumpad0 : vk - kVk0; }

KeyAction ActionForVirtualKey(int vk) {
  if ((vk >= kVk0 && vk <= kVk9) || (vk >= kVkNumpad0 && vk <= kVkNumpad9)) return KeyAction::Digit;
  switch (vk) {
    case kVkLeft:
      return KeyAction::Back;
    case kVkRight:
      return KeyAction::Forward;
    case kVkUp:
    case kVkSubtract:
    case kVkOemMinus:
      return KeyAction::NextPage;
    case kVkDown:
    case kVkMultiply:
    case kVkOem1:
      return KeyAction::PrevPage;
    case kVkAdd:
    case kVkOemPlus:
      return KeyAction::TextSize;
    case kVkDivide:
    case kVkOem2:
      return KeyAction::Contents;
    case kVkDecimal:
      return KeyAction::Bookmark;
    case kVkKeypadEnter:
      return KeyAction::BookmarkList;
    default:
      return KeyAction::None;
  }
}

// Pause and any unknown key give None and false, leaving the key to the caller. Digit and bookmark
// actions go to the document; the rest need the navigation bar, and without one the key is still
// consumed with nothing done.
bool RunKeyTable(int vk, CTavoloDoc& doc) {
  const KeyAction action = ActionForVirtualKey(vk);
  if (action == KeyAction::None) return false;
  if (action == KeyAction::Digit) {
    doc.OnDigitKey(vk);
    return true;
  }
  if (action == KeyAction::Bookmark) {
    doc.ToggleBookmark();
    return true;
  }
  if (action == KeyAction::BookmarkList) {
    doc.ShowBookmarkList();
    return true;
  }
  CMenuView* bar = doc.NavBar();
  if (bar == nullptr) return true;
  switch (action) {
    case KeyAction::Back:
      bar->OnBack();
      break;
    case KeyAction::Forward:
      bar->OnForward();
      break;
    case KeyAction::NextPage:
      bar->OnNextPage();
      break;
    case KeyAction::PrevPage:
      bar->OnPrevPage();
      break;
    case KeyAction::TextSize:
      bar->OnTextSize();
      break;
    case KeyAction::Contents:
      bar->OnContents();
      break;
    // Already handled above; listed so the switch names every action.
    case KeyAction::None:
    case KeyAction::Digit:
    case KeyAction::Bookmark:
    case KeyAction::BookmarkList:
      break;
  }
  return true;
}

}  // namespace brisca
