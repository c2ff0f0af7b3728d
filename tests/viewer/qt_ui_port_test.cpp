#include "viewer/qt_ui_port.h"

#include <QFileDialog>
#include <QMessageBox>

#include "viewer_fixture.h"

namespace brisca::test {
namespace {

TEST(QtUiPort, AMessageBoxClosedWithoutAChoiceAnswersLikeItsCancelOrNoButton) {
  struct BoxCase {
    platform::MsgButtons buttons;
    platform::MsgResult answer;
  };
  const BoxCase cases[] = {{platform::MsgButtons::Ok, platform::MsgResult::Ok},
                           {platform::MsgButtons::YesNo, platform::MsgResult::No},
                           {platform::MsgButtons::YesNoCancel, platform::MsgResult::Cancel}};
  TempDir temp;
  QtUiPort port;
  for (const BoxCase& c : cases) {
    ModalCloser closer;
    const platform::MsgResult answer =
        port.ShowMessage({"『Guide』を削除します。よろしいですか？", "ブックの削除",
                          platform::MsgIcon::Question, c.buttons, 1});
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(closer.title, "ブックの削除");
    EXPECT_EQ(closer.className, "QMessageBox");
  }
}

TEST(QtUiPort, ACancelledFileDialogChoosesNothing) {
  TempDir temp;  // the file dialog keeps its settings under HOME
  QtUiPort port;
  ModalCloser closer;
  platform::FileDialogRequest request;
  request.caption = "ブックの登録";
  request.filterName = "テキスト形式(*.txt)";
  request.filterPattern = "*.txt";
  EXPECT_FALSE(port.ChooseFile(request).has_value());
  EXPECT_EQ(closer.title, "ブックの登録");
  EXPECT_EQ(closer.className, "QFileDialog");
}

}  // namespace
}  // namespace brisca::test
