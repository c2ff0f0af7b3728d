// Search and bookmarks as the reader works them: keys, the search dialog, the
// generated pages, links on them and the history.

#include <unistd.h>

#include <QKeyEvent>
#include <QRadioButton>

#include "core/bookmarks.h"
#include "viewer/key_table.h"
#include "viewer/search_dlg.h"
#include "viewer_fixture.h"

namespace brisca::test {
namespace {

// Types text as key presses carrying it, also characters QTest has no key for.
void Type(QWidget* widget, const QString& text) {
  // Each character goes out as a KeyPress with Key_unknown and the character as its text, so the
  // field inserts it by text; characters with no Qt key code, such as 한, still arrive. No release
  // events are sent.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
  }
}

class SearchAndBookmarks : public ViewerTest {
 protected:
  // Ctrl+F, the words typed into the dialog and Enter; `defaultAll` receives
  // the scope the dialog came up with.
  void SearchWithKeys(const QString& words, bool* defaultAll = nullptr) {
    // The answer is set up before Key so that it is already waiting when the search dialog opens
    // modally inside that key press.
    ModalAnswer answer(ModalAnswer::On<CSearchDlg>([&](CSearchDlg& dialog) {
      // The scope is read before anything is typed, so it reflects what the dialog came up with.
      if (defaultAll != nullptr) *defaultAll = dialog.allBooksButton()->isChecked();
      Type(dialog.wordsField(), words);
      QTest::keyClick(dialog.wordsField(), Qt::Key_Return);
    }));
    Key(Qt::Key_F, Qt::ControlModifier);
  }
};

TEST_F(SearchAndBookmarks, SearchResultsOpenAHitGoBackAndFollowTheTextSize) {
  bool defaultAll = false;
  SearchWithKeys(QStringLiteral("HOTEL"), &defaultAll);
  // From the book list all registered books are searched.
  EXPECT_TRUE(defaultAll);
  EXPECT_EQ(Ini("history", "page"), "find");
  // The middle field is the search scope: * for all books here, and the book name for a one-book
  // search, as in find:Guide:ramen below.
  EXPECT_EQ(Slots().at(0), "find:*:HOTEL");
  const QString shown = View().toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("HOTEL"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Hotels"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("Three")));
  EXPECT_EQ(Field(), "");
  EXPECT_EQ(Label(), "ﾍﾟｰｼﾞ番号：");

  // A text-size change writes the results anew at the new size.
  const std::string before = PageFile();
  Keypad(Qt::Key_Plus);
  EXPECT_EQ(Ini("history", "page"), "find");
  EXPECT_NE(PageFile(), before);
  EXPECT_NE(PageFile().find("Hotels"), std::string::npos);
  EXPECT_EQ(Slots().at(0), "find:*:HOTEL");

  // Target file and page number separated by ::; opening it replaces the first slot with book,page
  // as Guide,1.
  ClickLink(QStringLiteral("Guide.txt::1"));
  EXPECT_EQ(Title(), "ブリスカ１ - Guide");
  EXPECT_EQ(Field(), "1");
  EXPECT_NE(PageFile().find("Station hotel"), std::string::npos);
  EXPECT_EQ(Slots().at(0), "Guide,1");

  Key(Qt::Key_Left);
  EXPECT_EQ(Ini("history", "page"), "find");
  EXPECT_TRUE(View().toPlainText().contains(QStringLiteral("Hotels")));
  // After stepping back, the history cursor points at the results entry, one behind the page just
  // opened.
  EXPECT_EQ(Ini("history", "now"), "1");
  Key(Qt::Key_Right);
  EXPECT_EQ(Field(), "1");

  // Digits on the results type a page number of the current book.
  Key(Qt::Key_Left);
  Keypad(Qt::Key_7);
  EXPECT_EQ(Field(), "7");
  EXPECT_NE(PageFile().find("Ramen"), std::string::npos);
}

TEST_F(SearchAndBookmarks, OneBookSearchLinksIntoThatBook) {
  ClickLink(QStringLiteral("Guide.txt::"));
  bool defaultAll = true;
  SearchWithKeys(QStringLiteral("ramen"), &defaultAll);
  EXPECT_FALSE(defaultAll);
  EXPECT_EQ(Slots().at(0), "find:Guide:ramen");
  // now:: links address a page of the current book, the form a one-book search produces.
  ClickLink(QStringLiteral("now::7"));
  EXPECT_EQ(Field(), "7");
  EXPECT_NE(PageFile().find("Noodles"), std::string::npos);
}

TEST_F(SearchAndBookmarks, LongResultsListTheRestOnRequest) {
  // One page more than the results page lists at first, each holding the word.
  std::string book = "[#]contents\r\n";
  // The contents page plus pages 1 to kResultLinesShown+1, each with the word, makes exactly one
  // hit more than the first listing shows.
  for (std::size_t i = 1; i <= core::kResultLinesShown + 1; ++i) {
    book += "[#" + std::to_string(i) + "]Page " + std::to_string(i) + "\r\nlighthouse\r\n";
  }
  m_temp.WriteFile(m_temp.dataDir() / "Long.txt", book);
  m_doc.OpenBook(m_temp.dataDir() / "Long.txt", "");
  core::SearchQuery query;
  query.words = {"lighthouse"};
  query.bookName = "Long";
  m_doc.ShowSearchResults(query);
  const std::string last = "now::" + std::to_string(core::kResultLinesShown + 1);
  // Matching the link with its quotes keeps now::1 from matching inside a longer number.
  EXPECT_EQ(PageFile().find("\"" + last + "\""), std::string::npos);
  EXPECT_NE(PageFile().find("ほかに1ページあります"), std::string::npos);
  const std::vector<std::string> before = Slots();
  // Listing the rest rewrites the page with every hit and drops the findall link, but adds no
  // history entry, since the slots stay unchanged.
  ClickLink(QStringLiteral("findall::"));
  EXPECT_NE(PageFile().find("\"" + last + "\""), std::string::npos);
  EXPECT_EQ(PageFile().find("findall::"), std::string::npos);
  EXPECT_EQ(Slots(), before);
  // A text-size change keeps the whole list.
  Keypad(Qt::Key_Plus);
  EXPECT_NE(PageFile().find("\"" + last + "\""), std::string::npos);
}

TEST_F(SearchAndBookmarks, ACharacterShiftJisCannotHoldIsRefusedAndSelected) {
  ClickLink(QStringLiteral("Guide.txt::"));
  const std::string page = Ini("history", "page");
  ModalAnswer answer(ModalAnswer::On<CSearchDlg>([&](CSearchDlg& dialog) {
    // 한 has no Shift JIS form; the dialog must stay open with that character selected and report
    // it in one message.
    Type(dialog.wordsField(), QString::fromUtf8("ab 한x"));
    QTest::keyClick(dialog.wordsField(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.wordsField()->selectedText().toStdString(), "한");
    // Closing the dialog lets the Ctrl+F key press return so the test can go on.
    dialog.reject();
  }));
  Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_NE(m_ui.messages[0].text.find("「한」"), std::string::npos) << m_ui.messages[0].text;
  EXPECT_EQ(Ini("history", "page"), page);
}

TEST_F(SearchAndBookmarks, TheDecimalKeyMarksAPageAndEnterListsTheMarks) {
  ClickLink(QStringLiteral("Guide.txt::"));
  Keypad(Qt::Key_5);
  EXPECT_EQ(Bar().bookmarkIndicator()->text().toStdString(), "");
  Keypad(Qt::Key_Period);
  EXPECT_EQ(Bar().bookmarkIndicator()->text().toStdString(), "★しおり");
  // Key 0 of the bookmark section holds the count, and keys 1 upwards hold book,page entries; the
  // toggle below raises the count to 2.
  EXPECT_EQ(Ini("bookmark", "1"), "Guide,5");
  m_doc.OpenBook(m_temp.dataDir() / "Other.txt", "3");
  EXPECT_EQ(Bar().bookmarkIndicator()->text().toStdString(), "");
  Trigger(kIdToggleBookmark);
  EXPECT_EQ(Ini("bookmark", "0"), "2");

  Keypad(Qt::Key_Enter);
  EXPECT_EQ(Ini("history", "page"), "mark");
  EXPECT_EQ(Slots().at(0), "mark");
  const QString list = View().toPlainText();
  // Newest first.
  EXPECT_LT(list.indexOf(QStringLiteral("Three")), list.indexOf(QStringLiteral("Food")))
      << list.toStdString();
  EXPECT_EQ(Bar().bookmarkIndicator()->text().toStdString(), "");
  m_frame->OnUpdateCommandUI();
  // Enabled state is refreshed only through OnUpdateCommandUI, so it is called before the check;
  // on the mark list the toggle is disabled.
  EXPECT_FALSE(Action(kIdToggleBookmark)->isEnabled());

  // Unmarking from the list removes the entry and rewrites the list in place.
  ClickLink(QStringLiteral("unmark::Other,3"));
  EXPECT_EQ(Ini("bookmark", "0"), "1");
  EXPECT_EQ(Ini("history", "page"), "mark");
  EXPECT_FALSE(View().toPlainText().contains(QStringLiteral("Three")));

  ClickLink(QStringLiteral("Guide.txt::5"));
  EXPECT_EQ(Field(), "5");
  EXPECT_EQ(Bar().bookmarkIndicator()->text().toStdString(), "★しおり");
  // Back onto the list writes it anew.
  Key(Qt::Key_Left);
  EXPECT_EQ(Ini("history", "page"), "mark");
  EXPECT_TRUE(View().toPlainText().contains(QStringLiteral("Food")));
  // The decimal key on the list marks nothing and says so.
  Keypad(Qt::Key_Period);
  EXPECT_EQ(Ini("bookmark", "0"), "1");
  // The refused mark is the only message so far.
  ASSERT_EQ(m_ui.messages.size(), 1u);

  // The second press on a marked page takes the mark off.
  Key(Qt::Key_Right);
  // Right returns to Guide page 5, still marked, so this press removes its mark.
  Keypad(Qt::Key_Period);
  EXPECT_EQ(Ini("bookmark", "0"), "0");
  EXPECT_EQ(Bar().bookmarkIndicator()->text().toStdString(), "");
}

TEST_F(SearchAndBookmarks, MarksSurviveARestartAndJunkInTheirSection) {
  {
    // Key 0 says 4, so keys 1 to 4 are the entries read; 2 and 4 are malformed, 3 names a book
    // with no file, and 9 lies past the count.
    platform::ProfileBatch settings(core::SettingsPath());
    settings.WriteString("bookmark", "0", "4");
    settings.WriteString("bookmark", "1", "Guide,7");
    settings.WriteString("bookmark", "2", "no comma");
    settings.WriteString("bookmark", "3", "Gone,1");
    settings.WriteString("bookmark", "4", ",,,");
    settings.WriteString("bookmark", "9", "Guide,1");
    settings.Commit();
  }
  // Dropping the frame and starting again makes the viewer read the marks back from the settings
  // file.
  m_frame.reset();
  StartViewer();
  Key(Qt::Key_Enter, Qt::KeypadModifier);
  const QString list = View().toPlainText();
  EXPECT_TRUE(list.contains(QStringLiteral("Noodles"))) << list.toStdString();
  EXPECT_TRUE(list.contains(QStringLiteral("Gone"))) << list.toStdString();
  EXPECT_FALSE(list.contains(QStringLiteral("Hotels")));
  // The mark of a book that is gone is greyed, without a link to open.
  EXPECT_EQ(PageFile().find("Gone.txt::"), std::string::npos);
  // The greyed mark of a missing book can still be removed.
  ClickLink(QStringLiteral("unmark::Gone,1"));
  EXPECT_FALSE(View().toPlainText().contains(QStringLiteral("Gone")));
  ClickLink(QStringLiteral("Guide.txt::7"));
  EXPECT_EQ(Bar().bookmarkIndicator()->text().toStdString(), "★しおり");
}

TEST_F(SearchAndBookmarks, ResultsAndMarksShowWhenThePageFileCannotBeWritten) {
  std::filesystem::remove(m_temp.dataDir() / "temp.htm");
  // A directory named like the page file makes every page-file write fail.
  std::filesystem::create_directory(m_temp.dataDir() / "temp.htm");
  SearchWithKeys(QStringLiteral("HOTEL"));
  EXPECT_TRUE(View().toPlainText().contains(QStringLiteral("Hotels")));
  m_doc.OpenBook(m_temp.dataDir() / "Guide.txt", "5");
  Keypad(Qt::Key_Period);
  Keypad(Qt::Key_Enter);
  const QString list = View().toPlainText();
  EXPECT_TRUE(list.contains(QStringLiteral("Food"))) << list.toStdString();
  // Neither page is blocked by a message the reader cannot act on.
  EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(SearchAndBookmarks, AFailedWriteOfTheMarksNamesTheSettingsFile) {
  // Root ignores the folder's permissions, so the write would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  ClickLink(QStringLiteral("Guide.txt::"));
  Keypad(Qt::Key_1);
  std::filesystem::permissions(m_temp.dataDir(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  Keypad(Qt::Key_Period);
  // Write permission is restored before any ASSERT, so an early return cannot leave the folder
  // read-only for the temp cleanup.
  std::filesystem::permissions(m_temp.dataDir(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_NE(m_ui.messages[0].text.find("brisca.ini"), std::string::npos);
  // The failed write leaves the page shown as unmarked.
  EXPECT_EQ(Bar().bookmarkIndicator()->text().toStdString(), "");
}

}  // namespace
}  // namespace brisca::test
