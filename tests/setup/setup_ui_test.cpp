/*
 * Drives the installer's Qt windows the way a user would, through clicks and key presses, and
 * checks what lands on disk, in the launcher folders and in the registry store. WizardTest's SetUp
 * puts scripts in place of the program and the desktop's opener, so starting either one leaves a
 * file the test can poll for. The message port records every message and hands out queued answers
 * and folder choices, which lets each test script the dialogs in advance. RemovalWindowTest first
 * installs straight through RunCopyStep, then runs the removal window once for each possible
 * answer to its question.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "platform/cp932.h"
#include "platform/known_folders.h"
#include "platform/registry_store.h"
#include "qtport/qt_ui_port.h"
#include "setup/install.h"
#include "setup/install_wizard.h"
#include "setup/main_window.h"
#include "setup/removal_window.h"
#include "setup/uninstall.h"
#include "setup_fixture.h"
#include "support/modal_answer.h"

namespace brisca::setup::test {
namespace {

using brisca::test::kWaitMs;
using platform::MsgResult;

// Goes through UTF-8 so the Japanese strings from std::string compare equal to QStringLiteral
// values.
QString Q(const std::string& text) { return QString::fromUtf8(text.c_str()); }

template <typename T>
T* Find(QWidget* parent, const char* name) {
  // The lookup is by object name, so it depends on the names the windows give their widgets.
  T* widget = parent->findChild<T*>(QString::fromLatin1(name));
  // A missing widget fails the test and names it, but the null pointer is still returned to the
  // caller.
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
// A check box reacts to clicks on its box and its text, not on the empty
// space after them.
void Tick(QCheckBox* box) {
  // x = 6 with y at half the height lands on the box itself, whatever the width of the widget.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Three files are listed, and Open= names readme.txt, which Finish hands to the opener script.
constexpr const char* kSetupFile =
    "[Install]\nTitle=ブリスカ\nFolder=Brisca\n1=brisca\n2=data\\本.txt\n3=readme.txt\n"
    "Open=readme.txt\n";

class WizardTest : public SetupFixture {
 protected:
  // Runs before each test body; LoadText later writes only setup.INF and the `setup` placeholder,
  // so these files stay in place.
  void SetUp() override {
    // The installed program and the desktop's launcher are small scripts that
    // leave a trace: the folder the program started in, the item opened.
    tmp.WriteFile(Source() / "brisca", "#!/bin/sh\npwd > started.tmp && mv started.tmp started\n");
    // Without the execute bit, Finish could not start the script.
    fs::permissions(Source() / "brisca", fs::perms::owner_all);
    tmp.WriteFile(Source() / "data/本.txt", "book");
    tmp.WriteFile(Source() / "readme.txt", "readme");
    const auto opener = tmp.path() / "opener";
    // $0 is the script's own path, so the trace lands in <tmp>/opener.log and holds the first
    // argument, the item that was opened.
    tmp.WriteFile(opener, "#!/bin/sh\necho \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.log\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    // The tests expect the opened item to reach this script through BRISCA_OPENER.
    setenv("BRISCA_OPENER", opener.c_str(), 1);
  }
  // Unset after each test so no later test inherits the opener.
  void TearDown() override { unsetenv("BRISCA_OPENER"); }

  // Shows the window and goes through the wizard with its defaults, into
  // <temporary folder>/Apps, up to the copy page.
  InstallWizard* GoToCopyPage(SetupMainWindow& window) {
    // Three clicks on Next go from the licence to the folder page, from the folder to the shortcut
    // page, and from the shortcuts to copying.
    window.show();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.wizard() != nullptr && window.wizard()->isVisible(); }, kWaitMs))
        << "the wizard did not appear";
    InstallWizard* wizard = window.wizard();
    // Returns null rather than failing outright, so callers can ASSERT_NE and stop.
    if (wizard == nullptr) return nullptr;
    Click(wizard->button(QWizard::NextButton));
    // The wizard appends the Folder= name, so the install goes into <tmp>/Apps/Brisca/.
    Find<QLineEdit>(wizard, "folderEdit")->setText(Q((tmp.path() / "Apps").string()));
    Click(wizard->button(QWizard::NextButton));
    Click(wizard->button(QWizard::NextButton));
    EXPECT_EQ(wizard->currentId(), InstallWizard::kCopyPage);
    return wizard->currentId() == InstallWizard::kCopyPage ? wizard : nullptr;
  }
};

TEST_F(WizardTest, InstallsThroughAllFourPagesAndStartsTheProgram) {
  auto ctx = LoadText(kSetupFile);
  SetupMainWindow window(ctx);
  window.resize(800, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.wizard() != nullptr && window.wizard()->isVisible(); }, kWaitMs))
      << "window.wizard() != nullptr && window.wizard()->isVisible()";
  InstallWizard* wizard = window.wizard();
  QAbstractButton* next = wizard->button(QWizard::NextButton);
  QAbstractButton* back = wizard->button(QWizard::BackButton);

  // 1: the agreement, centred on the screen from the start; only Next leads on.
  EXPECT_EQ(wizard->currentId(), InstallWizard::kLicencePage);
  // Allows 2 pixels in Manhattan distance, since halving an odd size or frame can round.
  const QPoint screenCentre = wizard->screen()->availableGeometry().center();
  EXPECT_LE((wizard->frameGeometry().center() - screenCentre).manhattanLength(), 2)
      << "frame " << wizard->frameGeometry().x() << "," << wizard->frameGeometry().y() << " "
      << wizard->frameGeometry().width() << "x" << wizard->frameGeometry().height();
  EXPECT_EQ(wizard->windowTitle(), QStringLiteral("ブリスカのインストール"));
  const QString licence = Find<QPlainTextEdit>(wizard, "licenceText")->toPlainText();
  for (const char* clause :
       {"第1条（使用の許諾）", "リバースエンジニアリング", "第3条（権利の帰属）",
        "第4条（保証の否認）", "第5条（責任の制限）", "管轄裁判所"}) {
    EXPECT_TRUE(licence.contains(QString::fromUtf8(clause))) << clause;
  }
  // Back is off on the first page.
  EXPECT_FALSE(back->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  Click(next);

  // 2: the folder; a relative path is refused, the browse button fills in.
  ASSERT_EQ(wizard->currentId(), InstallWizard::kFolderPage);
  auto* folder = Find<QLineEdit>(wizard, "folderEdit");
  EXPECT_EQ(folder->text(), Q(ctx.installFolder));
  EXPECT_EQ(Find<QLabel>(wizard, "installPrompt")->text(),
            QStringLiteral("ブリスカのインストール先を指定してください"));
  EXPECT_TRUE(back->isEnabled());
  folder->setFocus();
  // Ctrl+A selects the default path, so the typed text replaces it instead of being added.
  QTest::keyClick(folder, Qt::Key_A, Qt::ControlModifier);
  // "Apps/Brisca" has no leading slash, which makes it a relative path that should be refused.
  QTest::keyClicks(folder, QStringLiteral("Apps/Brisca"));
  Click(next);
  // The refusal keeps the wizard on the folder page and records exactly one message.
  EXPECT_EQ(wizard->currentId(), InstallWizard::kFolderPage);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "「/opt/Soft」のように、ドライブ名も含めた正しいパス名を指定してください。");
  // The queued answer is what the browse dialog returns; the field then shows it with a trailing
  // slash.
  ui.folderAnswers.push_back(tmp.path() / "Apps");
  Click(Find<QPushButton>(wizard, "browseButton"));
  EXPECT_EQ(folder->text(), Q((tmp.path() / "Apps").string() + "/"));
  // The proposed ~/.local/opt can be reached by clicking.
  ASSERT_EQ(ui.folderDialogs.size(), 1u);
  // showHidden lets the user click through to hidden folders such as ~/.local.
  EXPECT_TRUE(ui.folderDialogs[0].showHidden);
  // Return acts as Next and accepts the browsed folder.
  QTest::keyClick(folder, Qt::Key_Return);
  // The installed path is the browsed folder with Folder= appended, for example
  // <tmp>/Apps/Brisca/.
  const std::string installed = (tmp.path() / "Apps/Brisca").string() + "/";

  // 3: the shortcuts; going back shows the chosen folder again.
  ASSERT_EQ(wizard->currentId(), InstallWizard::kShortcutPage);
  // Going back and then forward must keep the installed path in the field, with its trailing
  // slash.
  Click(back);
  EXPECT_EQ(folder->text(), Q(installed));
  Click(next);
  ASSERT_EQ(wizard->currentId(), InstallWizard::kShortcutPage);
  auto* startMenu = Find<QCheckBox>(wizard, "startMenuCheck");
  auto* desktop = Find<QCheckBox>(wizard, "desktopCheck");
  EXPECT_TRUE(startMenu->isChecked());
  EXPECT_FALSE(desktop->isChecked());
  EXPECT_TRUE(desktop->isEnabled());
  // Ticking the desktop box and unticking the start menu box inverts both defaults.
  Tick(desktop);
  Tick(startMenu);
  EXPECT_TRUE(desktop->isChecked());
  EXPECT_FALSE(startMenu->isChecked());
  // Connected before Next so that no value the copy page sets is missed.
  std::vector<int> progress;
  QObject::connect(Find<QProgressBar>(wizard, "copyProgress"), &QProgressBar::valueChanged,
                   [&](int value) { progress.push_back(value); });
  Click(next);

  // 4: copying, the bar one step further after every step, then Finish alone.
  ASSERT_EQ(wizard->currentId(), InstallWizard::kCopyPage);
  QAbstractButton* finish = wizard->button(QWizard::FinishButton);
  auto* status = Find<QLabel>(wizard, "copyStatus");
  // While copying runs, neither Back nor Finish can be pressed.
  EXPECT_FALSE(back->isEnabled());
  EXPECT_FALSE(finish->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return finish->isEnabled(); }, kWaitMs))
      << "finish->isEnabled()";
  EXPECT_EQ(status->text(),
            QStringLiteral("インストールが完了しました。「完了」を押すと起動します。"));
  // The bar's maximum is 6 for this setup file, and it is hidden once copying is done.
  EXPECT_TRUE(Find<QProgressBar>(wizard, "copyProgress")->isHidden());
  EXPECT_EQ(Find<QProgressBar>(wizard, "copyProgress")->maximum(), 6);
  // Each step sets its own number once, in order, from 1 to 6.
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(back->isEnabled());
  EXPECT_TRUE(wizard->button(QWizard::CancelButton)->isEnabled());

  // Besides the three listed files, the `setup` program and setup.INF are copied too; ListTree
  // sorts the names.
  EXPECT_EQ(ListTree(installed), (std::vector<std::string>{"brisca", "data/本.txt", "readme.txt",
                                                           "setup", "setup.INF"}));
  // The applications folder gets both launchers even with the start menu box unticked; the desktop
  // choice adds its own launcher.
  EXPECT_EQ(ListTree(platform::ApplicationsFolder()),
            (std::vector<std::string>{"ブリスカ.desktop", "ブリスカのアンインストール.desktop"}));
  EXPECT_EQ(ListTree(platform::DesktopFolder()), std::vector<std::string>{"ブリスカ.desktop"});
  // The autostart folder is not even created, since start at log-in was not chosen here.
  EXPECT_FALSE(fs::exists(platform::AutostartFolder()));
  // The launcher starts the program with its installed folder as the working directory.
  EXPECT_NE(brisca::test::ReadFile(platform::DesktopFolder() / "ブリスカ.desktop")
                .find("\nExec=" + installed + "brisca\nPath=" + installed + "\n"),
            std::string::npos);
  // The quoted path with /r is the removal command, the same flag the unattended parser reads as
  // removal.
  EXPECT_EQ(platform::RegReadString(platform::RegRoot::LocalMachine,
                                    std::string(kUninstallKeyPrefix) + "Brisca", "UninstallString"),
            "\"" + installed + "setup\" /r");
  // Still only the folder page's refusal; a successful install adds no message.
  EXPECT_EQ(ui.messages.size(), 1u);

  // Finish both starts the program and opens the Open= item.
  Click(finish);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(installed + "started"); }, kWaitMs))
      << "fs::exists(installed + \"started\")";
  // pwd prints the folder without its trailing slash, for example ".../Apps/Brisca\n", which shows
  // the launch used Path=.
  EXPECT_EQ(brisca::test::ReadFile(installed + "started"),
            installed.substr(0, installed.size() - 1) + "\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(tmp.path() / "opener.log"); }, kWaitMs))
      << "fs::exists(tmp.path() / \"opener.log\")";
  EXPECT_EQ(brisca::test::ReadFile(tmp.path() / "opener.log"), installed + "readme.txt\n");
  // The main window closes by itself after Finish.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWaitMs))
      << "!window.isVisible()";
}

TEST_F(WizardTest, CancelStopsCopyingAndWritesNoUninstallEntry) {
  auto ctx = LoadText(kSetupFile);
  SetupMainWindow window(ctx);
  InstallWizard* wizard = GoToCopyPage(window);
  ASSERT_NE(wizard, nullptr);
  // Pressed while copying is still running.
  Click(wizard->button(QWizard::CancelButton));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWaitMs))
      << "!window.isVisible()";
  // Lets queued events run before the registry and launchers are checked, so late work would show
  // up.
  QCoreApplication::processEvents();
  EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine,
                                      std::string(kUninstallKeyPrefix) + "Brisca"));
  // No launcher folder is created at all.
  EXPECT_FALSE(fs::exists(platform::ApplicationsFolder()));
}

TEST_F(WizardTest, AFailedCopyEndsWithAFailureAndFinishStartsNothing) {
  // The book is missing from the setup folder: its copy fails in the middle.
  auto ctx = LoadText(kSetupFile);
  // Removed after loading, so the setup file still lists the book but its copy fails partway
  // through.
  fs::remove(Source() / "data/本.txt");
  SetupMainWindow window(ctx);
  InstallWizard* wizard = GoToCopyPage(window);
  ASSERT_NE(wizard, nullptr);
  // The remark names the launcher that removes the program.
  const auto remarks = wizard->currentPage()->findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(remarks.begin(), remarks.end(), [](const QLabel* label) {
    return label->text() ==
           QStringLiteral(
               "アンインストールはアプリケーションメニューの「ブリスカのアンインストール」"
               "から行うことができます。");
  }));
  QAbstractButton* finish = wizard->button(QWizard::FinishButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finish->isEnabled(); }, kWaitMs))
      << "finish->isEnabled()";
  // The status gives the number of failed files, here 1.
  EXPECT_EQ(
      Find<QLabel>(wizard, "copyStatus")->text(),
      QStringLiteral("インストールを完了できませんでした。1 個のファイルをコピーできなかったた"
                     "め、プログラムが正しく動作しない可能性があります。「完了」を押すと終了"
                     "します。"));
  // The message names the file by its path relative to the setup folder.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"data/本.txt のコピーに失敗しました。"});
  const std::string installed = (tmp.path() / "Apps/Brisca").string() + "/";
  // What was copied can be removed: the uninstall entry and its launcher are there.
  EXPECT_TRUE(platform::RegKeyExists(platform::RegRoot::LocalMachine,
                                     std::string(kUninstallKeyPrefix) + "Brisca"));
  // The uninstall launcher is still made after a failed copy.
  EXPECT_TRUE(fs::exists(platform::ApplicationsFolder() / "ブリスカのアンインストール.desktop"));

  Click(finish);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWaitMs))
      << "!window.isVisible()";
  // Give a started program time to leave its trace; none may appear.
  QTest::qWait(500);
  // Neither the program nor the opener ran.
  EXPECT_FALSE(fs::exists(installed + "started"));
  EXPECT_FALSE(fs::exists(tmp.path() / "opener.log"));
}

TEST_F(WizardTest, MainWindowIsNavyWithTheBannerOredOntoIt) {
  auto ctx = LoadText(kSetupFile);
  SetupMainWindow window(ctx);
  window.resize(800, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.wizard() != nullptr; }, kWaitMs))
      << "window.wizard() != nullptr";
  // Hiding the wizard leaves only the main window's own drawing in the grab.
  window.wizard()->hide();
  const QImage shot = window.grab().toImage();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ブリスカのインストール"));
  EXPECT_EQ(shot.pixelColor(700, 400), QColor(0, 0, 128));     // below and beside the banner
  EXPECT_EQ(shot.pixelColor(600, 60), QColor(0, 0, 128));      // a black banner pixel
  EXPECT_EQ(shot.pixelColor(20, 20), QColor(255, 255, 255));   // a white card
  EXPECT_EQ(shot.pixelColor(175, 95), QColor(255, 255, 128));  // yellow ORed onto navy
}

using RemovalWindowTest = SetupFixture;

TEST_F(RemovalWindowTest, RemovesWithTheUsersAnswersAndShowsTheOutcome) {
  // answer is the reply to the question about notes.txt, left is what stays in the install folder,
  // and folderMessage says whether the folder removal failure is reported.
  struct AnswerCase {
    MsgResult answer;
    bool success;
    std::vector<std::string> left;
    bool folderMessage;
  };
  // Yes deletes notes.txt and succeeds. No keeps it, so the folder cannot go and that is reported.
  // Cancel keeps it but reports nothing about the folder.
  const AnswerCase cases[] = {{MsgResult::Yes, true, {}, false},
                              {MsgResult::No, false, {"notes.txt"}, true},
                              {MsgResult::Cancel, false, {"notes.txt"}, false}};
  for (const auto& c : cases) {
    // Each case reinstalls from scratch, since the previous case removed <tmp>/opt.
    auto install = LoadText(kSetupFile);
    // The plain fixture writes only the placeholder `setup`, so the listed files have to exist
    // here for the copy steps.
    tmp.WriteFile(Source() / "brisca", "program");
    tmp.WriteFile(Source() / "data/本.txt", "book");
    tmp.WriteFile(Source() / "readme.txt", "readme");
    install.installFolder = (tmp.path() / "opt/Brisca/").string();
    install.programsChoice = install.desktopChoice = true;
    for (int step = 0; step < CopyStepCount(install); ++step) RunCopyStep(install, step);
    // A file the installation did not make, so the removal has to ask about it.
    tmp.WriteFile(install.installFolder + "notes.txt", "the user's own file");

    // The context is read from the installed setup program.
    auto ctx = MakeContext(install.installFolder + "setup");
    ASSERT_TRUE(ReadSetupFile(ctx));
    // The removal then works on the folder that program runs from.
    ctx.installFolder = ctx.setupFolder;
    ui.messages.clear();
    // One queued answer, for the single question this removal asks.
    ui.answers = {c.answer};
    RemovalWindow window(ctx);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ブリスカの削除"));
    auto* close = Find<QPushButton>(&window, "closeButton");
    auto* status = Find<QLabel>(&window, "removalStatus");
    EXPECT_EQ(status->text(), QStringLiteral("削除しています..."));
    // Close stays disabled until the removal has finished.
    EXPECT_FALSE(close->isEnabled());
    // Neither Esc nor the window's close button ends the run before removal.
    QTest::keyClick(&window, Qt::Key_Escape);
    // The close request is refused, so the window is still visible afterwards.
    window.close();
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->isEnabled(); }, kWaitMs))
        << "close->isEnabled()";
    // The status text must match RemovalOutcome for this case's expected success.
    EXPECT_EQ(status->text(), Q(RemovalOutcome(ctx, c.success)));
    std::vector<std::string> expected = {ctx.installFolder +
                                         "notes.txt - このファイルを削除してもいいですか？"};
    if (c.folderMessage)
      expected.push_back(ctx.installFolder + " - ディレクトリの削除に失敗しました");
    EXPECT_EQ(MessageTexts(), expected);
    EXPECT_EQ(ListTree(ctx.installFolder), c.left);
    EXPECT_TRUE(ListTree(platform::ApplicationsFolder()).empty());
    EXPECT_TRUE(ListTree(platform::DesktopFolder()).empty());
    // Launchers and the uninstall key are gone in all three cases, including Cancel.
    EXPECT_FALSE(platform::RegKeyExists(platform::RegRoot::LocalMachine, ctx.UninstallKey()));
    // Once the removal is done, both Esc and the close button end the window.
    if (c.answer == MsgResult::Yes) {
      QTest::keyClick(&window, Qt::Key_Escape);
    } else {
      Click(close);
    }
    EXPECT_FALSE(window.isVisible());
    // Clears what is left so the next case starts without a leftover notes.txt or folder.
    fs::remove_all(tmp.path() / "opt");
  }
}

}  // namespace
}  // namespace brisca::setup::test
