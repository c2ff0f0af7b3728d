// The File menu's publishing commands: the folder or file is asked for
// through the message port, the export runs and its result is reported.

#include "viewer_fixture.h"

namespace brisca::test {
namespace {

using ExportMenu = ViewerTest;

TEST_F(ExportMenu, TheWebsiteIsWrittenIntoTheChosenFolderAndAFullOneIsAskedFor) {
  ClickLink(QStringLiteral("Guide.txt::"));
  // On the book list there is no book to publish.
  m_doc.ShowBookList();
  m_frame->OnUpdateCommandUI();
  EXPECT_FALSE(Action(kIdExportSite)->isEnabled());
  EXPECT_FALSE(Action(kIdExportPdf)->isEnabled());
  ClickLink(QStringLiteral("Guide.txt::"));
  m_frame->OnUpdateCommandUI();
  ASSERT_TRUE(Action(kIdExportSite)->isEnabled());

  const std::filesystem::path site = m_temp.path() / "site";
  m_ui.folderAnswers.push_back(site);
  Trigger(kIdExportSite);
  ASSERT_EQ(m_ui.folderDialogs.size(), 1u);
  EXPECT_EQ(m_ui.folderDialogs[0].caption, "Webページに書き出す");
  EXPECT_TRUE(std::filesystem::exists(site / "index.html"));
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Information);
  EXPECT_NE(m_ui.messages[0].text.find(site.string()), std::string::npos);
  // Guide links to Other, which is not part of this site.
  EXPECT_NE(m_ui.messages[0].text.find("行き先のないリンク"), std::string::npos)
      << m_ui.messages[0].text;

  // The folder holds the site now: No leaves it, Yes writes over it.
  m_ui.messages.clear();
  m_temp.WriteFile(site / "index.html", "old");
  m_ui.folderAnswers.push_back(site);
  m_ui.answers.push_back(platform::MsgResult::No);
  Trigger(kIdExportSite);
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_EQ(m_ui.messages[0].buttons, platform::MsgButtons::YesNo);
  EXPECT_EQ(ReadFile(site / "index.html"), "old");

  m_ui.messages.clear();
  m_ui.folderAnswers.push_back(site);
  m_ui.answers.push_back(platform::MsgResult::Yes);
  Trigger(kIdExportSite);
  ASSERT_EQ(m_ui.messages.size(), 2u);
  EXPECT_EQ(m_ui.messages[1].icon, platform::MsgIcon::Information);
  EXPECT_NE(ReadFile(site / "index.html"), "old");
}

TEST_F(ExportMenu, AFolderThatIsAFileIsRefusedByName) {
  ClickLink(QStringLiteral("Guide.txt::"));
  const std::filesystem::path file = m_temp.path() / "plain";
  m_temp.WriteFile(file, "x");
  m_ui.folderAnswers.push_back(file);
  Trigger(kIdExportSite);
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Warning);
  EXPECT_NE(m_ui.messages[0].text.find(file.string()), std::string::npos);
}

TEST_F(ExportMenu, ThePdfIsWrittenWhereTheSaveDialogSays) {
  ClickLink(QStringLiteral("Guide.txt::"));
  const std::filesystem::path pdf = m_temp.path() / "guide.pdf";
  m_ui.fileAnswers.push_back(pdf);
  Trigger(kIdExportPdf);
  ASSERT_EQ(m_ui.fileDialogs.size(), 1u);
  EXPECT_TRUE(m_ui.fileDialogs[0].save);
  EXPECT_EQ(m_ui.fileDialogs[0].filterPattern, "*.pdf");
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Information);

  // A folder that cannot take the file is named.
  m_ui.messages.clear();
  const std::filesystem::path missing = m_temp.path() / "no such folder" / "guide.pdf";
  m_ui.fileAnswers.push_back(missing);
  Trigger(kIdExportPdf);
  ASSERT_EQ(m_ui.messages.size(), 1u);
  EXPECT_EQ(m_ui.messages[0].icon, platform::MsgIcon::Warning);
  EXPECT_NE(m_ui.messages[0].text.find("guide.pdf"), std::string::npos);
}

}  // namespace
}  // namespace brisca::test
