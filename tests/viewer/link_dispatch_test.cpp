#include <algorithm>
#include <cstdlib>

#include "viewer_fixture.h"

namespace brisca::test {
namespace {

// The desktop's launcher is a script that writes down what it was asked to
// open.
class LinkDispatch : public ViewerTest {
 protected:
  void SetUp() override {
    m_opener = m_temp.path() / "opener.sh";
    m_temp.WriteFile(m_opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n");
    std::filesystem::permissions(m_opener, std::filesystem::perms::owner_all);
    setenv("BRISCA_OPENER", m_opener.c_str(), 1);
    ViewerTest::SetUp();
    QObject::connect(
        &View(), &CTavoloView::beforeNavigate, &View(),
        [this](const QString& address) { m_addresses.push_back(address.toStdString()); });
    ClickLink(QStringLiteral("Guide.txt::"));
  }
  void TearDown() override {
    ViewerTest::TearDown();
    unsetenv("BRISCA_OPENER");
  }

  std::string Opened() const { return ReadFile(m_opener.string() + ".log"); }
  static std::string PageAddress() { return CTavoloView::PageFileAddress(); }

  std::filesystem::path m_opener;
  std::vector<std::string> m_addresses;
};

TEST_F(LinkDispatch, CommandsAreCancelledAndOtherAddressesLoad) {
  struct DispatchCase {
    std::string address;
    bool cancelled;
  };
  const DispatchCase cases[] = {
      {"now::12", true},
      {"Other.txt::3", true},
      {"http://example.com/", true},
      {PageAddress() + "#起動#/bin/sh", true},
      // The secure web scheme holds no "http://": it passes the dispatch and
      // goes to the desktop when loaded (below). The page file is loaded even
      // with "http://" in its address.
      {"https://example.com/", false},
      {PageAddress() + "?from=http://example.com/", false},
      {PageAddress(), false},
  };
  for (const DispatchCase& c : cases) {
    EXPECT_EQ(View().OnBeforeNavigate2(c.address), c.cancelled) << c.address;
  }
  // The web address and the launched program went to the desktop.
  const auto openedItems = [this] {
    const std::string opened = Opened();
    return std::count(opened.begin(), opened.end(), '\n');
  };
  EXPECT_SOON_EQ(openedItems(), 2);
}

TEST_F(LinkDispatch, PageAndBookLinksTakeTheOneRoadToAPage) {
  View().Navigate2("now::12");
  EXPECT_EQ(Field(), "12");
  EXPECT_NE(PageFile().find("Cheap rooms"), std::string::npos);
  EXPECT_EQ(Slots().front(), "Guide,12");

  View().Navigate2("Other.txt::3");
  EXPECT_EQ(Title(), "ブリスカ１ - Other");
  EXPECT_EQ(m_doc.BookPath(), m_temp.dataDir() / "Other.txt");
  EXPECT_NE(PageFile().find("Other page three"), std::string::npos);
  EXPECT_EQ(Slots().front(), "Other,3");
  // Every navigation the program starts passes the dispatch too, also the
  // one to the page file made from inside the dispatch of the link.
  EXPECT_EQ(m_addresses.back(), PageAddress());
}

TEST_F(LinkDispatch, LaunchAndWebAddressesGoToTheDesktop) {
  View().Navigate2("now::7");
  ClickLink(QString::fromUtf8("#起動#/bin/sh"));
  EXPECT_EQ(m_addresses.back(), PageAddress() + "#起動#/bin/sh");
  EXPECT_SOON_EQ(Opened(), std::string("/bin/sh\n"));
  ClickLink(QStringLiteral("http://example.com/"));
  EXPECT_SOON_EQ(Opened(), std::string("/bin/sh\nhttp://example.com/\n"));
  // The view shows no web pages, secure ones go to the desktop as well.
  View().Navigate2("https://example.com/");
  EXPECT_EQ(m_addresses.back(), "https://example.com/");
  EXPECT_SOON_EQ(Opened(), std::string("/bin/sh\nhttp://example.com/\nhttps://example.com/\n"));
  // None replaced the page on screen.
  EXPECT_EQ(Field(), "7");
  EXPECT_NE(PageFile().find("Ramen"), std::string::npos);
}

TEST_F(LinkDispatch, RelativeLinksArriveResolvedAgainstThePageFile) {
  const std::string folder = "file://" + m_temp.dataDir().string() + "/";
  m_temp.WriteFile(m_temp.dataDir() / "Links.txt",
                   Sj("[#]Links\r\n<a href=\"sub.htm\">sub</a>\r\n"
                      "<a href=\"go.htm?to=http://example.com/\">go</a>\r\n"
                      "<a href=\"別冊.txt::3\">extra</a>\r\n"));
  m_temp.WriteFile(m_temp.dataDir() / "sub.htm", "<p>Sub page</p>");
  m_temp.WriteFile(m_temp.dataDir() / "go.htm", "<p>Go</p>");
  std::filesystem::copy_file(m_temp.dataDir() / "Other.txt", m_temp.dataDir() / "別冊.txt");
  View().Navigate2("Links.txt::");

  // Holding "http://" outside the page file, it goes to the desktop.
  ClickLink(QStringLiteral("go.htm?to=http://example.com/"));
  EXPECT_EQ(m_addresses.back(), folder + "go.htm?to=http://example.com/");
  EXPECT_SOON_EQ(Opened(), folder + "go.htm?to=http://example.com/\n");

  // A book link that is not scheme-like opens the book beside the page file.
  ClickLink(QString::fromUtf8("別冊.txt::3"));
  EXPECT_EQ(m_addresses.at(m_addresses.size() - 2), folder + "別冊.txt::3");
  EXPECT_EQ(m_doc.BookPath(), m_temp.dataDir() / "別冊.txt");
  EXPECT_EQ(Title(), "ブリスカ１ - 別冊");
  EXPECT_NE(PageFile().find("Other page three"), std::string::npos);

  View().Navigate2("Links.txt::");
  ClickLink(QStringLiteral("sub.htm"));
  EXPECT_EQ(m_addresses.back(), folder + "sub.htm");
  EXPECT_TRUE(View().toPlainText().contains(QStringLiteral("Sub page")));
}

TEST_F(LinkDispatch, ARelativeLaunchTargetIsAFileOfTheProgramFolder) {
  m_temp.WriteFile(m_temp.programDir() / "tools/readme.txt", "x");
  View().Navigate2(PageAddress() + "#起動#tools/readme.txt");
  EXPECT_SOON_EQ(Opened(), (m_temp.programDir() / "tools/readme.txt").string() + "\n");
}

TEST_F(LinkDispatch, TheEditMarkerOpensTheEditorAndShowsThePageAgain) {
  View().Navigate2("now::3");
  ASSERT_NE(PageFile().find("データがありません"), std::string::npos);
  const std::size_t visits = m_addresses.size();
  {
    ModalAnswer closer;
    ClickLink(QString::fromUtf8("#編集"));
    EXPECT_EQ(closer.className, "brisca::CPageEditDlg");
  }
  EXPECT_EQ(m_addresses.at(visits), PageAddress() + "#編集");
  // The page is shown anew and recorded once more.
  EXPECT_EQ(m_addresses.at(visits + 1), "now::3");
  EXPECT_EQ(Slots().at(0), "Guide,3");
  EXPECT_EQ(Slots().at(1), "Guide,3");
}

TEST_F(LinkDispatch, AnAddressWithTheEditMarkerAndAWebAddressOpensTheEditor) {
  ModalAnswer closer;
  EXPECT_TRUE(View().OnBeforeNavigate2("http://example.com/#編集"));
  EXPECT_EQ(closer.className, "brisca::CPageEditDlg");
}

TEST_F(LinkDispatch, EnterOnALinkChosenWithTabFollowsIt) {
  View().setFocus();
  View().moveCursor(QTextCursor::Start);
  Key(Qt::Key_Tab);
  Key(Qt::Key_Return);
  EXPECT_EQ(m_addresses.back(), PageAddress());
  EXPECT_EQ(Field(), "1");
  EXPECT_NE(PageFile().find("Station hotel"), std::string::npos);
}

TEST_F(LinkDispatch, BookLinksThatCannotNameABookAreRefused) {
  struct RefusedCase {
    std::string address;
    std::string messagePart;
  };
  const RefusedCase cases[] = {
      {"\xF0\x9F\x98\x80.txt::", "Shift-JIS"},
      {std::string(300, 'a') + ".txt::", "長すぎる"},
  };
  for (const RefusedCase& c : cases) {
    m_ui.messages.clear();
    View().Navigate2(c.address);
    ASSERT_EQ(m_ui.messages.size(), 1U) << c.address;
    EXPECT_NE(m_ui.messages[0].text.find(c.messagePart), std::string::npos)
        << m_ui.messages[0].text;
    EXPECT_EQ(Title(), "ブリスカ１ - Guide");
  }
}

TEST_F(LinkDispatch, ABookLinkToAMissingBookShowsTheOpenError) {
  View().Navigate2("Missing.txt::");
  ASSERT_EQ(m_ui.messages.size(), 1U);
  EXPECT_EQ(m_ui.messages[0].caption, "オープンエラー");
  EXPECT_EQ(Title(), "ブリスカ１ - Missing");
}

// A settings file whose book list names a file outside the data folder,
// which exists, so opening it would succeed.
class BookListLinks : public ViewerTest {
 protected:
  void SetUp() override {
    CopyFixture("Guide.txt");
    CopyFixture("Other.txt");
    m_temp.WriteFile(m_temp.dataDir() / "brisca.ini",
                     "[book]\r\n0=3\r\n1=Guide\r\n2=../../etc/x\r\n3=Other\r\n");
    const std::filesystem::path outside = m_temp.dataDir() / "../../etc/x.txt";
    std::filesystem::create_directories(outside.parent_path());
    std::filesystem::copy_file(FixtureFile("viewer", "Other.txt"), outside);
    StartViewer();
  }
};

TEST_F(BookListLinks, AListedNameOutsideTheDataFolderOpensNothing) {
  ASSERT_NE(PageFile().find("../../etc/x.txt::"), std::string::npos);
  const std::string label = Label();
  ClickLink(QStringLiteral("../../etc/x.txt::"));
  ASSERT_EQ(m_ui.messages.size(), 1U);
  EXPECT_EQ(m_ui.messages[0].text, "『" + (m_temp.dataDir() / "../../etc/x.txt").string() +
                                       "』はデータフォルダにないため、ブック一覧から開けません。");
  EXPECT_EQ(m_ui.messages[0].caption, "ブックを開く");
  EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Warning);
  EXPECT_EQ(Title(), "ブリスカ１");
  EXPECT_EQ(Label(), label);
  EXPECT_NE(PageFile().find("../../etc/x.txt::"), std::string::npos);

  // The books of the data folder still open from the list, also by a path
  // that only passes through another folder.
  m_ui.messages.clear();
  ClickLink(QStringLiteral("Other.txt::"));
  EXPECT_EQ(Title(), "ブリスカ１ - Other");
  EXPECT_EQ(m_doc.BookPath(), m_temp.dataDir() / "Other.txt");
  Trigger(kIdBookList);
  View().Navigate2(View().CurrentAddress().substr(0, View().CurrentAddress().rfind('/')) +
                   "/../data/Guide.txt::");
  EXPECT_EQ(Title(), "ブリスカ１ - Guide");
  EXPECT_TRUE(m_ui.messages.empty());
}

// A book's own page may name a book by path: that link is the author's.
TEST_F(BookListLinks, APageOfABookStillOpensABookByPath) {
  ClickLink(QStringLiteral("Guide.txt::"));
  View().Navigate2("file://" + m_temp.dataDir().string() + "/../../etc/x.txt::");
  EXPECT_EQ(Title(), "ブリスカ１ - x");
  EXPECT_TRUE(m_ui.messages.empty());
}

}  // namespace
}  // namespace brisca::test
