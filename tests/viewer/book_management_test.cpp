/*
 * Tests registering, deleting and saving books in the viewer through the fake ui that ViewerTest
 * provides. Queued file-dialog and message answers are taken in order. Each test checks the
 * recorded dialogs and messages, the [book] list in the settings, the data folder and the window
 * title. The fixture lists two books, Guide and Other, and opens none at the start.
 */
#include "viewer_fixture.h"

namespace brisca::test {
namespace {

// Adds helpers that feed the register dialog and read the [book] list back as one line.
class BookManagement : public ViewerTest {
 protected:
  // A book outside the data folder, as the user picks it in the open dialog.
  std::filesystem::path OutsideBook(std::string_view fileName, std::string_view bytes) {
    // The book lies under an outside folder, so registering it must copy it into the data folder.
    const std::filesystem::path file = m_temp.path() / "outside" / fileName;
    m_temp.WriteFile(file, bytes);
    return file;
  }
  void Register(const std::optional<std::filesystem::path>& choice) {
    // The queued path is what the open dialog returns, and nullopt means the dialog was cancelled.
    m_ui.fileAnswers.push_back(choice);
    Trigger(kIdRegisterBook);
  }
  std::string ListedBooks() const {
    // The count, then entries 1 to 4 each after a space. Missing entries read as empty, so two
    // books give "2: Guide Other  " with two trailing spaces.
    std::string list = Ini("book", "0") + ":";
    for (int i = 1; i <= 4; ++i) list += " " + Ini("book", std::to_string(i));
    return list;
  }

  // Uses CRLF line ends, as book files hold.
  const std::string m_hotel = "[#]Hotel contents\r\n";
};

TEST_F(BookManagement, RegisteringANewBookListsCopiesAndOpensIt) {
  Register(OutsideBook("Hotel.txt", m_hotel));

  ASSERT_EQ(m_ui.fileDialogs.size(), 1U);
  const platform::FileDialogRequest& dialog = m_ui.fileDialogs[0];
  EXPECT_FALSE(dialog.save);
  EXPECT_EQ(dialog.caption, "ブックの登録");
  EXPECT_EQ(dialog.filterName, "テキスト形式(*.txt)");
  EXPECT_EQ(dialog.filterPattern, "*.txt");
  EXPECT_EQ(dialog.initialDir, m_temp.dataDir());
  EXPECT_EQ(dialog.defaultExtension, "txt");

  // Hotel is added as the third entry.
  EXPECT_EQ(ListedBooks(), "3: Guide Other Hotel ");
  ASSERT_EQ(m_ui.messages.size(), 1U);
  EXPECT_EQ(m_ui.messages[0].text, "ブックファイル『Hotel』を登録しました。");
  EXPECT_EQ(m_ui.messages[0].caption, "ブックの登録");
  EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Information);
  // The copy matches the outside file byte for byte.
  EXPECT_EQ(ReadFile(m_temp.dataDir() / "Hotel.txt"), m_hotel);
  EXPECT_EQ(Title(), "ブリスカ１ - Hotel");
  EXPECT_NE(PageFile().find("Hotel contents"), std::string::npos);
}

TEST_F(BookManagement, AListedNameAsksBeforeTheCopyIsReplaced) {
  struct OverwriteCase {
    platform::MsgResult answer;
    bool replaced;
  };
  // Kept to compare with after the No answer.
  const std::string original = ReadFile(m_temp.dataDir() / "Guide.txt");
  for (const OverwriteCase& c : {OverwriteCase{platform::MsgResult::No, false},
                                 OverwriteCase{platform::MsgResult::Yes, true}}) {
    m_ui.messages.clear();
    // Answers the overwrite question that a listed name raises.
    m_ui.answers.push_back(c.answer);
    Register(OutsideBook("Guide.txt", "[#]New guide\r\n"));
    ASSERT_EQ(m_ui.messages.size(), 1U);
    EXPECT_EQ(m_ui.messages[0].text,
              "ブックファイル『Guide』は既に登録されています。\n上書きしますか？");
    EXPECT_EQ(m_ui.messages[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(ReadFile(m_temp.dataDir() / "Guide.txt"), c.replaced ? "[#]New guide\r\n" : original);
    // Either way the list is unchanged and Guide is opened; only the file content differs.
    EXPECT_EQ(ListedBooks(), "2: Guide Other  ");
    EXPECT_EQ(Title(), "ブリスカ１ - Guide");
  }
}

TEST_F(BookManagement, RegisteringTheBookThatLiesInTheDataFolderCopiesNothing) {
  const std::string original = ReadFile(m_temp.dataDir() / "Other.txt");
  // Other is already listed, so the overwrite question comes up and Yes answers it.
  m_ui.answers.push_back(platform::MsgResult::Yes);
  Register(m_temp.dataDir() / "Other.txt");
  // Even after Yes, the file in the data folder is left as it was.
  EXPECT_EQ(ReadFile(m_temp.dataDir() / "Other.txt"), original);
  EXPECT_EQ(m_ui.messages.size(), 1U);  // the overwrite question only
  EXPECT_EQ(Title(), "ブリスカ１ - Other");
}

TEST_F(BookManagement, RegisteringWhileTheBookListIsShownKeepsTheListOnScreen) {
  // Opens Guide and then shows the list, so the registering happens while the list page is on
  // screen.
  ClickLink(QStringLiteral("Guide.txt::"));
  Trigger(kIdBookList);
  Register(OutsideBook("Hotel.txt", m_hotel));
  // The refreshed list page now links Hotel.
  EXPECT_NE(PageFile().find("<a href=\"Hotel.txt::\">2</a>　Hotel"), std::string::npos);
  EXPECT_EQ(Label(), "ﾌﾞｯｸ番号：");
}

TEST_F(BookManagement, AFullListSaysSoAndStaysAsItIs) {
  // A hundred entries fill the list.
  std::string settings = "[book]\r\n0=100\r\n";
  for (int i = 1; i <= 100; ++i)
    settings += std::to_string(i) + "=Book" + std::to_string(i) + "\r\n";
  m_temp.WriteFile(m_temp.dataDir() / "brisca.ini", settings);
  Register(OutsideBook("Hotel.txt", m_hotel));
  ASSERT_EQ(m_ui.messages.size(), 1U);
  EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Warning);
  EXPECT_NE(m_ui.messages[0].text.find("100冊まで"), std::string::npos);
  EXPECT_EQ(Ini("book", "0"), "100");
  // Nothing is added as entry 101.
  EXPECT_EQ(Ini("book", "101"), "");
  EXPECT_FALSE(std::filesystem::exists(m_temp.dataDir() / "Hotel.txt"));
}

TEST_F(BookManagement, ANameTheListCannotHoldIsRefusedAndNothingIsCopied) {
  struct RefusedCase {
    std::string name;
    std::string reason;
  };
  const RefusedCase cases[] = {
      {"\xF0\x9F\x98\x80", "Shift-JIS"},
      // The book list reads names back trimmed, unquoted, one line each.
      {" Hotel", "前後に空白がある"},
      {"Hotel ", "前後に空白がある"},
      {"\tHotel", "前後に空白がある"},
      {"Hotel\v", "前後に空白がある"},
      {"Ho\ntel", "改行を含む"},
      {"\"Hotel\"", "引用符で囲まれている"},
      {"'Hotel'", "引用符で囲まれている"},
      // A history entry ends the name at its first ",".
      {"Ho,tel", "「,」を含む"},
  };
  for (const RefusedCase& c : cases) {
    m_ui.messages.clear();
    Register(OutsideBook(c.name + ".txt", m_hotel));
    ASSERT_EQ(m_ui.messages.size(), 1U) << c.name;
    EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Warning);
    EXPECT_EQ(m_ui.messages[0].caption, "ブックの登録");
    EXPECT_NE(m_ui.messages[0].text.find(c.reason), std::string::npos) << m_ui.messages[0].text;
    EXPECT_EQ(ListedBooks(), "2: Guide Other  ") << c.name;
    EXPECT_FALSE(std::filesystem::exists(m_temp.dataDir() / (c.name + ".txt"))) << c.name;
  }
  // No book was opened by any refused registering.
  EXPECT_EQ(Title(), "ブリスカ１");
}

TEST_F(BookManagement, CancellingTheDialogChangesNothing) {
  Register(std::nullopt);
  EXPECT_TRUE(m_ui.messages.empty());
  EXPECT_EQ(ListedBooks(), "2: Guide Other  ");
  EXPECT_EQ(Title(), "ブリスカ１");
}

TEST_F(BookManagement, DeletingTheSecondOfThreeClosesTheListUp) {
  // Three listed books, so deleting the middle one shows how the list closes up.
  m_temp.WriteFile(m_temp.dataDir() / "brisca.ini",
                   "[book]\r\n0=3\r\n1=Guide\r\n2=Other\r\n3=Third\r\n");
  ClickLink(QStringLiteral("Other.txt::"));

  // No comes first and must change nothing.
  m_ui.answers.push_back(platform::MsgResult::No);
  Trigger(kIdDeleteBook);
  ASSERT_EQ(m_ui.messages.size(), 1U);
  EXPECT_EQ(m_ui.messages[0].text, "『Other』を削除します。よろしいですか？");
  EXPECT_EQ(m_ui.messages[0].caption, "ブックの削除");
  EXPECT_EQ(m_ui.messages[0].defaultButton, 1);  // No
  EXPECT_EQ(ListedBooks(), "3: Guide Other Third ");

  m_ui.answers.push_back(platform::MsgResult::Yes);
  Trigger(kIdDeleteBook);
  // Third moves up into the second entry.
  EXPECT_EQ(ListedBooks(), "2: Guide Third  ");
  // The list page is shown after the deletion and links Third.
  EXPECT_NE(PageFile().find("<a href=\"Third.txt::\">1</a>　Third"), std::string::npos);
  EXPECT_EQ(Label(), "ﾌﾞｯｸ番号：");
  // Only the entry leaves the list; the book stays in the data folder.
  EXPECT_TRUE(std::filesystem::exists(m_temp.dataDir() / "Other.txt"));
}

TEST_F(BookManagement, SaveAsCopiesTheCurrentBook) {
  ClickLink(QStringLiteral("Guide.txt::"));
  // The target lies outside the data folder.
  const std::filesystem::path target = m_temp.path() / "copy.txt";
  m_ui.fileAnswers.push_back(target);
  Trigger(kIdSaveBookAs);
  ASSERT_EQ(m_ui.fileDialogs.size(), 1U);
  EXPECT_TRUE(m_ui.fileDialogs[0].save);
  EXPECT_TRUE(m_ui.fileDialogs[0].confirmOverwrite);
  EXPECT_EQ(m_ui.fileDialogs[0].caption, "名前をつけて保存");
  EXPECT_EQ(m_ui.fileDialogs[0].filterName, "ブックファイル(*.txt)");
  EXPECT_EQ(ReadFile(target), ReadFile(m_temp.dataDir() / "Guide.txt"));
  // Saving a copy neither lists it nor switches the open book.
  EXPECT_EQ(ListedBooks(), "2: Guide Other  ");
  EXPECT_EQ(Title(), "ブリスカ１ - Guide");
  EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(BookManagement, ASaveThatFailsIsReported) {
  ClickLink(QStringLiteral("Guide.txt::"));
  // The target's folder does not exist, so writing the copy fails.
  m_ui.fileAnswers.push_back(m_temp.path() / "no-such-folder" / "copy.txt");
  Trigger(kIdSaveBookAs);
  ASSERT_EQ(m_ui.messages.size(), 1U);
  EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Warning);
}

}  // namespace
}  // namespace brisca::test
