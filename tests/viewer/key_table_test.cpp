#include "viewer/key_table.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace brisca {
namespace {

// Events made here carry no native scan code, so the main keyboard's keys are
// judged by their characters as on the Japanese layout.
TEST(VirtualKeyFromEvent, KeepsKeypadKeysApartFromTheMainKeyboard) {
  struct KeyCase {
    Qt::Key key;
    bool keypad;
    int vk;
  };
  constexpr KeyCase kCases[] = {
      {Qt::Key_0, true, 96},
      {Qt::Key_9, true, 105},
      {Qt::Key_0, false, 48},
      {Qt::Key_9, false, 57},
      {Qt::Key_Asterisk, true, 106},
      {Qt::Key_Plus, true, 107},
      {Qt::Key_Minus, true, 109},
      {Qt::Key_Slash, true, 111},
      {Qt::Key_Colon, false, 186},
      {Qt::Key_Asterisk, false, 186},
      {Qt::Key_Semicolon, false, 187},
      {Qt::Key_Plus, false, 187},
      {Qt::Key_Minus, false, 189},
      {Qt::Key_Slash, false, 191},
      {Qt::Key_Left, false, 37},
      {Qt::Key_Up, false, 38},
      {Qt::Key_Right, false, 39},
      {Qt::Key_Down, false, 40},
      {Qt::Key_Pause, false, 19},
      {Qt::Key_A, false, 0},
      // With Num Lock off the keypad's cursor keys are arrows too.
      {Qt::Key_Left, true, 37},
      {Qt::Key_Down, true, 40},
      {Qt::Key_A, true, 0},
      // The decimal key gives "." or "," by the layout; only the keypad's
      // Enter is told apart from the main one.
      {Qt::Key_Period, true, 110},
      {Qt::Key_Comma, true, 110},
      {Qt::Key_Period, false, 0},
      {Qt::Key_Enter, true, 0x10D},
      {Qt::Key_Return, false, 0},
  };
  for (const KeyCase& c : kCases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.keypad ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(VirtualKeyFromEvent(event), c.vk) << c.key << (c.keypad ? " keypad" : "");
  }
}

// The keys of the main keyboard as a US and a Japanese (106/109) layout
// label them, with the virtual key Windows gives each on that layout.
struct LayoutKey {
  const char* where;  // the key's place, named after the US key there
  KeyLevels us;
  int usVk;
  KeyLevels japanese;
  int japaneseVk;
};
constexpr LayoutKey kLayoutKeys[] = {
    {"8", {U'8', U'*'}, 56, {U'8', U'('}, 56},
    {"0", {U'0', U')'}, 48, {U'0', 0}, 48},
    {"2", {U'2', U'@'}, 50, {U'2', U'"'}, 50},
    {"right of 0", {U'-', U'_'}, 189, {U'-', U'='}, 189},
    {"right of minus", {U'=', U'+'}, 187, {U'^', U'~'}, 0},
    {"right of P", {U'[', U'{'}, 0, {U'@', U'`'}, 0},
    {"right of L", {U';', U':'}, 186, {U';', U'+'}, 187},
    {"right of ;", {U'\'', U'"'}, 0, {U':', U'*'}, 186},
    {"right of .", {U'/', U'?'}, 191, {U'/', U'?'}, 191},
    {"A", {U'a', U'A'}, 0, {U'a', U'A'}, 0},
};

TEST(VirtualKeyOfLevels, GivesEachKeyItsWindowsNumberOnBothLayouts) {
  for (const LayoutKey& k : kLayoutKeys) {
    EXPECT_EQ(VirtualKeyOfLevels(k.us), k.usVk) << "US " << k.where;
    EXPECT_EQ(VirtualKeyOfLevels(k.japanese), k.japaneseVk) << "Japanese " << k.where;
  }
}

TEST(VirtualKeyOfLevels, OnAUsKeyboardEqualsIsTextSizeSemicolonPreviousAndShift8ADigit) {
  EXPECT_EQ(ActionForVirtualKey(VirtualKeyOfLevels({U'=', U'+'})), KeyAction::TextSize);
  EXPECT_EQ(ActionForVirtualKey(VirtualKeyOfLevels({U';', U':'})), KeyAction::PrevPage);
  EXPECT_EQ(ActionForVirtualKey(VirtualKeyOfLevels({U'8', U'*'})), KeyAction::Digit);
  EXPECT_EQ(ActionForVirtualKey(VirtualKeyOfLevels({U'-', U'_'})), KeyAction::NextPage);
}

TEST(ActionForVirtualKey, FollowsTheKeypadLayout) {
  struct ActionCase {
    int vk;
    KeyAction action;
  };
  constexpr ActionCase kCases[] = {
      {37, KeyAction::Back},      {39, KeyAction::Forward},   {38, KeyAction::NextPage},
      {109, KeyAction::NextPage}, {189, KeyAction::NextPage}, {40, KeyAction::PrevPage},
      {106, KeyAction::PrevPage}, {186, KeyAction::PrevPage}, {107, KeyAction::TextSize},
      {187, KeyAction::TextSize}, {111, KeyAction::Contents}, {191, KeyAction::Contents},
      {48, KeyAction::Digit},     {57, KeyAction::Digit},     {96, KeyAction::Digit},
      {105, KeyAction::Digit},    {110, KeyAction::Bookmark}, {0x10D, KeyAction::BookmarkList},
      {13, KeyAction::None},      {19, KeyAction::None},      {47, KeyAction::None},
      {58, KeyAction::None},      {95, KeyAction::None},      {106 - 100, KeyAction::None},
  };
  for (const ActionCase& c : kCases) {
    EXPECT_EQ(ActionForVirtualKey(c.vk), c.action) << c.vk;
  }
}

}  // namespace
}  // namespace brisca
