#pragma once

// A running viewer in a temporary program folder: the main frame with its
// navigation bar and page view, two small books (Guide, Other) listed in the
// settings file, and every message box and file dialog answered by a
// recorder.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/cp932.h"
#include "platform/message_port.h"
#include "support/modal_answer.h"
#include "support/temp_dir.h"
#include "support/test_text.h"
#include "viewer/commands.h"
#include "viewer/main_frame.h"
#include "viewer/menu_view.h"
#include "viewer/settings_flush.h"
#include "viewer/tavolo_doc.h"
#include "viewer/tavolo_view.h"

namespace brisca::test {

class ViewerTest : public ::testing::Test {
 protected:
  // Whether the desktop offers a tray in this test.
  virtual bool TrayAvailable() const { return true; }

  void SetUp() override {
    CopyFixture("Guide.txt");
    CopyFixture("Other.txt");
    m_temp.WriteFile(m_temp.dataDir() / "brisca.ini", "[book]\r\n0=2\r\n1=Guide\r\n2=Other\r\n");
    StartViewer();
  }

  void TearDown() override {
    m_frame.reset();
    CMainFrame::SetTrayAvailableForTesting(std::nullopt);
  }

  void StartViewer() {
    CMainFrame::SetTrayAvailableForTesting(TrayAvailable());
    m_frame = std::make_unique<CMainFrame>(m_doc);
    m_frame->setWindowTitle(QStringLiteral("ブリスカ１"));
    m_frame->show();
    QApplication::setActiveWindow(m_frame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
  }

  void CopyFixture(std::string_view name) {
    std::filesystem::copy_file(FixtureFile("viewer", name), m_temp.dataDir() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }

  CMenuView& Bar() const { return *m_frame->menuView(); }
  CTavoloView& View() const { return *m_frame->tavoloView(); }

  // The page file as the view decodes it.
  std::string PageFile() const { return Utf8(ReadFile(m_temp.dataDir() / "temp.htm")); }
  std::string Ini(std::string_view section, std::string_view key) const {
    return Utf8(core::ReadIniString(core::SettingsPath(), section, key));
  }
  // The history entries from "0" up to the first free one.
  std::vector<std::string> Slots() const {
    std::vector<std::string> entries;
    for (int i = 0; i < 11; ++i) {
      const std::string value =
          Utf8(core::ReadIniString(core::SettingsPath(), "history", std::to_string(i), "not"));
      if (value == "not") break;
      entries.push_back(value);
    }
    return entries;
  }
  std::string Field() const { return Bar().pageNumberField()->text().toStdString(); }
  std::string Title() const { return m_frame->windowTitle().toStdString(); }
  std::string Label() const { return Bar().pageNumberLabel()->text().toStdString(); }

  // A key press as the user makes it: sent to the widget that has the focus.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr ? target : m_frame.get(), key, modifiers);
  }
  void Keypad(Qt::Key key) { Key(key, Qt::KeypadModifier); }

  // Where the link with `href` is drawn in the page view.
  QPoint LinkPosition(const QString& href) const {
    QTextDocument* document = View().document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().anchorHref() == href) {
          QTextCursor cursor(document);
          cursor.setPosition(fragment.position());
          const QRect start = View().cursorRect(cursor);
          cursor.setPosition(fragment.position() + 1);
          const QRect end = View().cursorRect(cursor);
          return QPoint((start.center().x() + end.center().x()) / 2, start.center().y());
        }
      }
    }
    ADD_FAILURE() << "no link " << href.toStdString();
    return {};
  }
  void ClickLink(const QString& href) {
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier, LinkPosition(href));
  }

  QAction* Action(int commandId) const { return m_frame->Actions(commandId).front(); }
  void Trigger(int commandId) { Action(commandId)->trigger(); }

  TempDir m_temp;
  // As in the program: what is on screen reaches the settings file after the
  // paint, and every read in the process sees it at once.
  SettingsFlush m_settingsFlush;
  platform::RecordingUiPort m_ui;
  CTavoloDoc m_doc;
  std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace brisca::test
