/*
 * Tests for the message and dialog port. ShowMessage and Ui() go through the current UiPort. The
 * default port prints to stderr, answers with the default button and has no file or folder
 * chooser. A RecordingUiPort becomes the current port while it lives; it records every request and
 * answers from queues.
 */
#include "platform/message_port.h"

#include <gtest/gtest.h>

#include <string>

namespace brisca::platform {
namespace {

// One default-port case: the buttons shown, the default button index, and the answer expected.
struct DefaultCase {
  MsgButtons buttons;
  int defaultButton;
  MsgResult expected;
};

// The index picks a button by position. An index past the end (5) or a negative one (-1) gives the
// first button, Yes or Ok.
constexpr DefaultCase kDefaults[] = {
    {MsgButtons::Ok, 0, MsgResult::Ok},
    {MsgButtons::OkCancel, 1, MsgResult::Cancel},
    {MsgButtons::YesNo, 0, MsgResult::Yes},
    {MsgButtons::YesNo, 1, MsgResult::No},
    {MsgButtons::YesNoCancel, 2, MsgResult::Cancel},
    {MsgButtons::YesNo, 5, MsgResult::Yes},
    {MsgButtons::OkCancel, -1, MsgResult::Ok},
};

TEST(MessagePort, DefaultPortWritesToStderrAndTakesTheDefaultButton) {
  for (const auto& c : kDefaults) {
    testing::internal::CaptureStderr();
    const MsgResult answer =
        ShowMessage("本を開けません", "ブリスカ１", MsgIcon::Warning, c.buttons, c.defaultButton);
    // Whatever the buttons, the default port writes one line, "caption: text".
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ブリスカ１: 本を開けません\n");
    EXPECT_EQ(answer, c.expected) << static_cast<int>(c.buttons) << " " << c.defaultButton;
  }
  EXPECT_EQ(Ui().ChooseFile({}), std::nullopt);
  EXPECT_EQ(Ui().ChooseFolder({}), std::nullopt);
}

// Recorders nest like a stack. Each one becomes Ui() while it lives, and when it is destroyed the
// port before it comes back, ending with the default port.
TEST(MessagePort, RecorderAnswersFromQueuesWhileItLives) {
  UiPort* const defaultPort = &Ui();
  {
    RecordingUiPort outer;
    EXPECT_EQ(&Ui(), &outer);
    {
      RecordingUiPort inner;
      inner.answers = {MsgResult::No};
      inner.fileAnswers = {std::filesystem::path("/tmp/a.txt")};
      EXPECT_EQ(ShowMessage("q", "c", MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);
      // With the one queued answer used up, the recorder falls back to the default button, index 2
      // here, which is Cancel.
      EXPECT_EQ(ShowMessage("q2", "c", MsgIcon::Question, MsgButtons::YesNoCancel, 2),
                MsgResult::Cancel);
      FileDialogRequest save;
      save.save = true;
      save.filterPattern = "*.txt";
      EXPECT_EQ(Ui().ChooseFile(save), std::filesystem::path("/tmp/a.txt"));
      // Once the one queued path is used, further file dialogs return nullopt; a folder dialog
      // with nothing queued does the same.
      EXPECT_EQ(Ui().ChooseFile(save), std::nullopt);
      EXPECT_EQ(Ui().ChooseFolder({"c", "/"}), std::nullopt);

      ASSERT_EQ(inner.messages.size(), 2u);
      EXPECT_EQ(inner.messages[0].text, "q");
      EXPECT_EQ(inner.messages[0].icon, MsgIcon::Question);
      EXPECT_EQ(inner.messages[1].defaultButton, 2);
      ASSERT_EQ(inner.fileDialogs.size(), 2u);
      EXPECT_TRUE(inner.fileDialogs[0].save);
      EXPECT_EQ(inner.folderDialogs.size(), 1u);
      // Only the innermost recorder records; the outer one saw none of these requests.
      EXPECT_TRUE(outer.messages.empty());
    }
    EXPECT_EQ(&Ui(), &outer);
  }
  EXPECT_EQ(&Ui(), defaultPort);
}

}  // namespace
}  // namespace brisca::platform
