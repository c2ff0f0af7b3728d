/*
 * Tests page navigation in the viewer. It covers the book list at start, the history of visited
 * pages kept in the ini's history section and read through Slots, and the back and forward
 * buttons. It also covers digits that type page numbers, stepping through page order, the text
 * size cycle, book list mode and a book that changes on disk. Tests act through keys, link clicks,
 * menu commands and direct m_doc calls. They then check the page file's text, the field, the ini
 * and the bar's buttons.
 */
#include <QFontMetrics>
#include <QLayout>

#include "viewer_fixture.h"

namespace brisca::test {
namespace {

using Navigation = ViewerTest;

// At start the history's page key is top and Slots holds one empty entry, the book list's, so back
// and forward are both disabled.
TEST_F(Navigation, StartsOnTheBookListWithAnEmptyHistory) {
  EXPECT_EQ(Title(), "ブリスカ１");
  EXPECT_NE(PageFile().find("ブック一覧"), std::string::npos);
  EXPECT_NE(PageFile().find("<a href=\"Guide.txt::\">0</a>　Guide"), std::string::npos);
  EXPECT_EQ(Ini("history", "page"), "top");
  EXPECT_EQ(Slots(), std::vector<std::string>{""});
  EXPECT_FALSE(Bar().backButton()->isEnabled());
  EXPECT_FALSE(Bar().forwardButton()->isEnabled());
  // The view shows what the page file holds, decoded from CP932.
  EXPECT_TRUE(View().toPlainText().contains(QStringLiteral("ブック一覧")));
  // The book number and the title are set apart by full-width spaces, as in the page file's link
  // above.
  EXPECT_TRUE(View().toPlainText().contains(QStringLiteral("　0　Guide")));
  // The bar, 40 pixels high, sits over the page.
  EXPECT_EQ(Bar().height(), 40);
  // The bar's bottom edge lies above the view's top, so the two panes do not overlap.
  EXPECT_LT(Bar().geometry().bottom(), View().geometry().top());
  EXPECT_GT(View().height(), Bar().height());
}

TEST_F(Navigation, BackAndForwardWalkTheVisitedPagesAndTheBookList) {
  // One step of the walk. entries lists the history newest first, now is the ini's position
  // counted from the newest, shown is text the page file must hold, and back and forward are the
  // buttons' enabled states.
  struct Step {
    const char* what;
    std::vector<std::string> entries;
    const char* now;
    const char* shown;  // text of the page on screen
    bool back;
    bool forward;
  };
  // SCOPED_TRACE names the step in each failure message, since every step shares this check.
  const auto check = [this](const Step& step) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(Slots(), step.entries);
    EXPECT_EQ(Ini("history", "now"), step.now);
    EXPECT_NE(PageFile().find(step.shown), std::string::npos) << PageFile();
    EXPECT_EQ(Bar().backButton()->isEnabled(), step.back);
    EXPECT_EQ(Bar().forwardButton()->isEnabled(), step.forward);
  };

  ClickLink(QStringLiteral("Guide.txt::"));
  check({"choose Guide", {"Guide,", ""}, "0", "Guide contents", true, false});
  EXPECT_EQ(Title(), "ブリスカ１ - Guide");

  Keypad(Qt::Key_5);
  check({"type 5", {"Guide,5", "Guide,", ""}, "0", "Food", true, false});

  // Back only moves now from 0 to 1; the entries stay as they are.
  Key(Qt::Key_Left);
  check({"back", {"Guide,5", "Guide,", ""}, "1", "Guide contents", true, true});

  Key(Qt::Key_Left);
  check({"back to the list", {"Guide,5", "Guide,", ""}, "2", "ブック一覧", false, true});
  EXPECT_EQ(Label(), "ﾌﾞｯｸ番号：");
  EXPECT_EQ(Title(), "ブリスカ１");

  Key(Qt::Key_Right);
  check({"forward", {"Guide,5", "Guide,", ""}, "1", "Guide contents", true, true});

  // Following a link while one step back adds the new page at the front without dropping any
  // entry, and now stays 1. The next back therefore lands on now 2, the contents page, with
  // forward still enabled.
  ClickLink(QStringLiteral("now::7"));
  check({"link to 7", {"Guide,7", "Guide,5", "Guide,", ""}, "1", "Noodles", true, true});
  EXPECT_EQ(Field(), "7");

  Key(Qt::Key_Left);
  check({"back again", {"Guide,7", "Guide,5", "Guide,", ""}, "2", "Guide contents", true, true});
}

TEST_F(Navigation, TheFocusGoesToTheContentsButtonWhenBackOrForwardRunsOut) {
  ClickLink(QStringLiteral("Guide.txt::"));
  // Enough visits that the book list's entry falls out of the history, so
  // the oldest entry is a page and the contents button stays enabled.
  for (const char* page : {"1", "5", "7", "12", "1", "5", "7", "12", "1", "5", "7"}) {
    m_doc.GoToPage(page);
  }
  // After these eleven visits both the book list's entry and the contents page's entry have left
  // the history, so the oldest entry is page 1.
  ASSERT_EQ(Slots().back(), "Guide,1");
  // Each loop stops after 11 presses, so a button that never greys out cannot hang the test.
  for (int i = 0; i < 11 && Bar().backButton()->isEnabled(); ++i) Key(Qt::Key_Left);
  EXPECT_FALSE(Bar().backButton()->isEnabled());
  EXPECT_NE(PageFile().find("Station hotel"), std::string::npos);
  // When back runs out, the focus moves to the contents button.
  EXPECT_EQ(QApplication::focusWidget(), Bar().contentsButton());

  for (int i = 0; i < 11 && Bar().forwardButton()->isEnabled(); ++i) Key(Qt::Key_Right);
  EXPECT_FALSE(Bar().forwardButton()->isEnabled());
  EXPECT_NE(PageFile().find("Ramen"), std::string::npos);
  EXPECT_EQ(QApplication::focusWidget(), Bar().contentsButton());
}

// Back from Other's page 3 lands on an entry of Guide. That reopens Guide and brings back its book
// path, title and page 7; forward then reopens Other.
TEST_F(Navigation, BackIntoAnotherBooksEntryReopensThatBook) {
  ClickLink(QStringLiteral("Guide.txt::"));
  m_doc.GoToPage("7");
  ClickLink(QStringLiteral("Other.txt::3"));
  ASSERT_NE(PageFile().find("Other page three"), std::string::npos);
  EXPECT_EQ(Title(), "ブリスカ１ - Other");

  Key(Qt::Key_Left);
  EXPECT_NE(PageFile().find("Ramen"), std::string::npos) << PageFile();
  EXPECT_EQ(Title(), "ブリスカ１ - Guide");
  EXPECT_EQ(m_doc.BookPath(), m_temp.dataDir() / "Guide.txt");
  Key(Qt::Key_Right);
  EXPECT_NE(PageFile().find("Other page three"), std::string::npos) << PageFile();
}

TEST_F(Navigation, DigitsTypeThePageNumberAndShowEachPageAtOnce) {
  ClickLink(QStringLiteral("Guide.txt::"));
  Keypad(Qt::Key_1);
  EXPECT_EQ(Field(), "1");
  EXPECT_NE(PageFile().find("Station hotel"), std::string::npos);
  Key(Qt::Key_2);  // the top-row digit types as well
  EXPECT_EQ(Field(), "12");
  EXPECT_NE(PageFile().find("Cheap rooms"), std::string::npos);
  // After each digit the focus sits on the contents button.
  EXPECT_EQ(QApplication::focusWidget(), Bar().contentsButton());

  // Keypad slash is the contents key: it empties the field and shows the contents page, so the
  // next digit starts a new number.
  Keypad(Qt::Key_Slash);
  EXPECT_EQ(Field(), "");
  EXPECT_NE(PageFile().find("Guide contents"), std::string::npos);
  Keypad(Qt::Key_5);
  EXPECT_EQ(Field(), "5");
  EXPECT_EQ(Slots().front(), "Guide,5");
}

// Ten digits still fit. 1234567890 is not a page of Guide, so the missing-page text shows. The
// eleventh digit empties the field, shows the contents and stores an empty history page.
TEST_F(Navigation, AnEleventhDigitEmptiesTheFieldAndShowsTheContents) {
  ClickLink(QStringLiteral("Guide.txt::"));
  for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7,
                      Qt::Key_8, Qt::Key_9, Qt::Key_0}) {
    Keypad(key);
  }
  ASSERT_EQ(Field(), "1234567890");
  EXPECT_NE(PageFile().find("データがありません"), std::string::npos);
  Keypad(Qt::Key_1);
  EXPECT_EQ(Field(), "");
  EXPECT_NE(PageFile().find("Guide contents"), std::string::npos);
  EXPECT_EQ(Ini("history", "page"), "");
}

TEST_F(Navigation, NextAndPreviousStepThroughPageOrder) {
  ClickLink(QStringLiteral("Guide.txt::"));
  struct StepCase {
    const char* from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* expected;
  };
  // Page order runs by length, then by value: empty (the contents page), 0 to 9, 00 to 99, 000 and
  // on. So next from 9 is 00 and from 99 is 000, while previous from 0 is the contents page. Up,
  // keypad minus and main minus step forward; Down, keypad asterisk and colon step back.
  const StepCase cases[] = {
      {"9", Qt::Key_Up, Qt::NoModifier, "00"},
      {"99", Qt::Key_Minus, Qt::KeypadModifier, "000"},
      {"09", Qt::Key_Minus, Qt::NoModifier, "10"},
      {"10", Qt::Key_Down, Qt::NoModifier, "09"},
      {"00", Qt::Key_Asterisk, Qt::KeypadModifier, "9"},
      {"0", Qt::Key_Colon, Qt::NoModifier, ""},
      {"", Qt::Key_Up, Qt::NoModifier, "0"},
  };
  for (const StepCase& c : cases) {
    // GoToPage sets each starting page directly, so every case begins where it says rather than
    // where the last one ended.
    m_doc.GoToPage(c.from);
    Key(c.key, c.modifiers);
    EXPECT_EQ(Field(), c.expected) << "from " << c.from;
    EXPECT_EQ(Ini("history", "page"), c.expected) << "from " << c.from;
  }
}

// Both keys of the previous command, Down and keypad asterisk, change neither the field nor the
// history here.
TEST_F(Navigation, PreviousIsDisabledOnTheContentsPageAndItsKeyDoesNothing) {
  ClickLink(QStringLiteral("Guide.txt::"));
  const std::vector<std::string> before = Slots();
  EXPECT_FALSE(Bar().prevPageButton()->isEnabled());
  Key(Qt::Key_Down);
  Keypad(Qt::Key_Asterisk);
  EXPECT_EQ(Field(), "");
  EXPECT_EQ(Slots(), before);
}

TEST_F(Navigation, TextSizeButtonCyclesSmallMediumLarge) {
  ClickLink(QStringLiteral("Guide.txt::"));
  const char* const expected[] = {"1", "3", "0", "1"};
  // Keypad plus makes the stored size read 1, 3, 0, 1, so the cycle runs 0, 1, 3 and starts over.
  // The page's font size is the stored size plus one: size 1 gives +2, size 3 gives +4 and size 0
  // gives +1.
  for (const char* size : expected) {
    Keypad(Qt::Key_Plus);
    EXPECT_EQ(Ini("system", "size"), size);
  }
  Key(Qt::Key_7);
  EXPECT_NE(PageFile().find("<font size=+2>Noodles</font>"), std::string::npos) << PageFile();

  // From the page view (the pane last clicked) the menu's medium is 1.
  QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  // The large command gives +4, the same as stored size 3 reached through the button.
  Trigger(kIdTextLarge);
  EXPECT_NE(PageFile().find("<font size=+4>Noodles</font>"), std::string::npos) << PageFile();
  Trigger(kIdTextMedium);
  EXPECT_EQ(Ini("system", "size"), "1");

  // From the bar it is 2, and the button then starts over at 0.
  QTest::mouseClick(Bar().pageNumberField(), Qt::LeftButton);
  Trigger(kIdTextMedium);
  EXPECT_EQ(Ini("system", "size"), "2");
  QTest::mouseClick(Bar().textSizeButton(), Qt::LeftButton);
  EXPECT_EQ(Ini("system", "size"), "0");
  // The text size button keeps the focus after its click.
  EXPECT_EQ(QApplication::focusWidget(), Bar().textSizeButton());
  EXPECT_NE(PageFile().find("<font size=+1>Noodles</font>"), std::string::npos) << PageFile();
}

TEST_F(Navigation, ThePageNumberFieldPassesTheFocusToTheContentsButton) {
  ClickLink(QStringLiteral("Guide.txt::"));
  QTest::mouseClick(Bar().pageNumberField(), Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), Bar().contentsButton());
}

TEST_F(Navigation, BookListModeRelabelsTheBarGreysPageCommandsAndDigitsChooseBooks) {
  ClickLink(QStringLiteral("Guide.txt::"));
  Trigger(kIdBookList);
  EXPECT_EQ(Label(), "ﾌﾞｯｸ番号：");
  EXPECT_EQ(Title(), "ブリスカ１");
  EXPECT_FALSE(Bar().contentsButton()->isEnabled());
  EXPECT_FALSE(Bar().prevPageButton()->isEnabled());
  EXPECT_FALSE(Bar().nextPageButton()->isEnabled());
  // The bar's page buttons are disabled, and every action of each listed id is greyed wherever it
  // appears; registering a book stays possible.
  const int greyed[] = {kIdDeleteBook, kIdSaveBookAs, kIdForward, kIdBack,
                        kIdEditPage,   kIdBookList,   kIdContents};
  for (int id : greyed) {
    for (QAction* action : m_frame->Actions(id)) {
      EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
  }
  EXPECT_TRUE(Action(kIdRegisterBook)->isEnabled());

  Keypad(Qt::Key_5);  // no sixth book: nothing happens
  EXPECT_EQ(Label(), "ﾌﾞｯｸ番号：");
  // Digits now choose books by their list number, counting from 0. So 1 opens the second book and
  // switches the bar back to page mode.
  Keypad(Qt::Key_1);  // the second book
  EXPECT_EQ(Title(), "ブリスカ１ - Other");
  EXPECT_EQ(Label(), "ﾍﾟｰｼﾞ番号：");
  EXPECT_NE(PageFile().find("Other contents"), std::string::npos);
  // Once a book is open, each command that was greyed is enabled again.
  for (int id : greyed) {
    for (QAction* action : m_frame->Actions(id)) EXPECT_TRUE(action->isEnabled());
  }
}

TEST_F(Navigation, TheFieldAndButtonsKeepTheirPlaceWhenTheLabelChangesWithTheMode) {
  const auto positions = [this] {
    // activate applies the layout at once, so the x positions read here reflect the current label.
    Bar().layout()->activate();
    std::vector<int> xs{Bar().pageNumberField()->x()};
    for (QPushButton* button : Bar().findChildren<QPushButton*>()) xs.push_back(button->x());
    return xs;
  };
  ClickLink(QStringLiteral("Guide.txt::"));
  ASSERT_EQ(Label(), "ﾍﾟｰｼﾞ番号：");
  const std::vector<int> pageMode = positions();
  Trigger(kIdBookList);
  ASSERT_EQ(Label(), "ﾌﾞｯｸ番号：");
  EXPECT_EQ(positions(), pageMode);
  // Both texts show whole.
  const QFontMetrics metrics = Bar().pageNumberLabel()->fontMetrics();
  // Each label text must fit within the label's content width, measured with the label's own font.
  for (const char* text : {"ﾍﾟｰｼﾞ番号：", "ﾌﾞｯｸ番号："}) {
    EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(text)),
              Bar().pageNumberLabel()->contentsRect().width())
        << text;
  }
}

TEST_F(Navigation, TheSlashKeyLeavesTheBookListForTheContentsPage) {
  ClickLink(QStringLiteral("Guide.txt::"));
  Trigger(kIdBookList);
  // The main keyboard's slash leaves the book list for the open book's contents page.
  Key(Qt::Key_Slash);
  EXPECT_EQ(Label(), "ﾍﾟｰｼﾞ番号：");
  EXPECT_NE(PageFile().find("Guide contents"), std::string::npos);
  EXPECT_EQ(Title(), "ブリスカ１ - Guide");
}

TEST_F(Navigation, BookListFromThePageViewRecordsTheBookListsEntry) {
  ClickLink(QStringLiteral("Guide.txt::"));
  // From the bar the contents page is recorded.
  QTest::mouseClick(Bar().pageNumberField(), Qt::LeftButton);
  Trigger(kIdBookList);
  EXPECT_EQ(Slots().front(), "Guide,");
  // In book list mode keypad 0 opens the first book, Guide, so the page view is clicked with a
  // book open.
  Keypad(Qt::Key_0);
  QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
  EXPECT_EQ(m_frame->ActiveView(), &View());
  Trigger(kIdBookList);
  // From the page view the recorded entry is a comma alone, with no book and no page.
  EXPECT_EQ(Slots().front(), ",");
  // Showing the book list hands the focus to the other pane.
  EXPECT_EQ(m_frame->ActiveView(), &Bar());
}

// The viewer keeps where each page of the open book starts; a book saved
// anew by another program (replaced, or rewritten in place) shows its new
// pages, never the old places.
TEST_F(Navigation, ABookChangedBehindTheViewersBackShowsItsNewPages) {
  const auto book = m_temp.dataDir() / "Changing.txt";
  // The first version holds the contents, then pages 1 and 2. Opening at page 2 and then going to
  // page 1 makes the viewer keep where both pages start.
  m_temp.WriteFile(book, Sj("[#]目次\r\n[#1]一の旧\r\n古い本文\r\n[#2]二の旧\r\n古い二\r\n"));
  m_doc.OpenBook(book, "2");
  EXPECT_NE(PageFile().find("古い二"), std::string::npos);
  m_doc.GoToPage("1");
  EXPECT_NE(PageFile().find("古い本文"), std::string::npos);

  // Replaced through a temporary file, with page 2 moved to the front.
  const auto temp = m_temp.dataDir() / "Changing.tmp";
  m_temp.WriteFile(temp, Sj("[#2]二の新\r\n新しい二\r\n[#]目次\r\n[#1]一の新\r\n新しい一\r\n"));
  // rename puts a new file in the book's place with page 2 at the front, so the kept places would
  // point at the wrong text.
  std::filesystem::rename(temp, book);
  m_doc.GoToPage("2");
  EXPECT_NE(PageFile().find("新しい二"), std::string::npos);
  m_doc.GoToPage("1");
  EXPECT_NE(PageFile().find("新しい一"), std::string::npos);

  // Rewritten in place without page 2.
  m_temp.WriteFile(book, Sj("[#]目次\r\n[#1]一の三\r\n三度目\r\n"));
  m_doc.GoToPage("2");
  EXPECT_NE(PageFile().find("データがありません"), std::string::npos);
  m_doc.GoToPage("1");
  EXPECT_NE(PageFile().find("三度目"), std::string::npos);
}

}  // namespace
}  // namespace brisca::test
