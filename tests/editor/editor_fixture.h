#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "platform/cp932.h"
#include "platform/message_port.h"
#include "support/modal_answer.h"
#include "support/temp_dir.h"
#include "support/test_text.h"

namespace brisca::test {

// A program folder with a book in data/, the page on screen recorded in the
// settings file, and every message answered and recorded.
class EditorTest : public ::testing::Test {
 protected:
  std::filesystem::path Book() const { return m_dir.dataDir() / "book.txt"; }
  void WriteBook(std::string_view bytes) const { m_dir.WriteFile(Book(), bytes); }
  std::string BookBytes() const { return ReadFile(Book()); }
  void SetPageOnScreen(std::string_view pageId) const {
    ASSERT_TRUE(
        core::WriteIniString(core::SettingsPath(), core::kSectionHistory, core::kKeyPage, pageId));
  }

  TempDir m_dir;
  platform::RecordingUiPort m_ui;
};

inline QString U(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A named child of a dialog; fails the test when it is missing.
template <typename Widget>
Widget* Child(const QWidget& parent, const char* name) {
  auto* child = parent.findChild<Widget*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

inline void Click(const QWidget& dialog, const char* button) {
  QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

}  // namespace brisca::test
