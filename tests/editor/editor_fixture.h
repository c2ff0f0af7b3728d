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
#include "support/temp_dir.h"

namespace brisca::test {

// Test texts are written as UTF-8 and compared as the CP932 bytes books hold.
inline std::string Sj(std::string_view utf8) { return platform::Utf8ToCp932(utf8).text; }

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

// The longest a test waits for a dialog to come up.
inline constexpr int kModalWaitMs = 20000;

// Runs `act` on the modal dialog of type Dialog as soon as it is up, for a
// dialog that the test's next call opens with exec(). The check is queued
// again while the dialog is not up yet. A dialog that has not come by the
// deadline is a failure, not a hang: whatever modal dialog is up then is
// rejected, so the test's exec() returns.
template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> act,
               QDeadlineTimer deadline = QDeadlineTimer(kModalWaitMs)) {
  QTimer::singleShot(0, qApp, [act = std::move(act), deadline]() mutable {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog != nullptr && dialog->isActiveWindow()) {
      act(*dialog);
    } else if (!deadline.hasExpired()) {
      WhenModal<Dialog>(std::move(act), deadline);
    } else {
      ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " came up";
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<QDialog*>(window);
        if (other != nullptr && other->isVisible() && other->isModal()) other->reject();
      }
    }
  });
}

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
