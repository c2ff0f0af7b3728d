// The document's publishing commands: the current book as a website or a PDF.

#include "core/data_folder.h"
#include "core/settings.h"
#include "platform/known_folders.h"
#include "platform/message_port.h"
#include "publish/pdf_export.h"
#include "publish/site_export.h"
#include "viewer/book_names.h"
#include "viewer/tavolo_doc.h"
#include "viewer/wait_cursor.h"

namespace brisca {
namespace {

// Captions of each command's dialog and of every message it shows, so a message names the command
// it came from.
const std::string kSiteCaption = "Webページに書き出す";
const std::string kPdfCaption = "PDFに書き出す";
// A summary lists this many missing links and counts the rest.
constexpr std::size_t kMissingLinesShown = 10;

// Builds the tail of the success message: empty when no link is missing, otherwise a blank line,
// the total count and one line per note for the first ten, then "…" when more remain. A note with
// an empty page or target page names the contents page, and the target book is shown only when
// set; 12 notes give the count 12, ten lines and the ellipsis.
std::string MissingLinksText(const std::vector<publish::MissingLinkNote>& missing) {
  if (missing.empty()) return {};
  std::string text = "\n\n行き先のないリンク（文字として書き出しました）：" +
                     std::to_string(missing.size()) + "件";
  for (std::size_t i = 0; i < missing.size() && i < kMissingLinesShown; ++i) {
    const publish::MissingLinkNote& note = missing[i];
    const std::string from = note.page.empty() ? "目次" : note.page;
    const std::string to = note.targetPage.empty() ? "目次" : note.targetPage;
    text += "\n" + from + " → " + (note.targetBook.empty() ? "" : note.targetBook + " ") + to;
  }
  if (missing.size() > kMissingLinesShown) text += "\n…";
  return text;
}

// Where the export dialogs open: beside the program as before, or the
// user's home when the program's folder is not the user's to write.
std::filesystem::path ExportStartFolder() {
  return core::DataFolder().perUser ? platform::HomeFolder() : core::GetModuleDir();
}

}  // namespace

// Asks for a folder and writes the site there with default options. When the export refuses a
// folder that exists, it asks once whether to write into it anyway and retries with force set.
// Whatever the last attempt reports is then shown, so a refusal on the retry ends in the refusal
// message.
void CTavoloDoc::OnExportSite() {
  platform::FolderDialogRequest request;
  request.caption = kSiteCaption;
  request.initialDir = ExportStartFolder();
  const std::optional<std::filesystem::path> folder = platform::Ui().ChooseFolder(request);
  if (!folder) return;
  publish::SiteOptions options;
  publish::ExportReport report;
  {
    // The wait cursor's scope ends before any question is asked, so the question is shown with the
    // normal cursor.
    CWaitCursor wait;
    report = publish::ExportBookSite(m_strBookPath, *folder, options);
  }
  // Only a refusal of a folder that exists leads to the question; a refused path that is no
  // directory goes straight to the message below.
  if (report.status == publish::ExportStatus::FolderRefused &&
      std::filesystem::is_directory(*folder)) {
    // A folder holding files is used only when the reader says so; the
    // site's own files there are replaced, the others stay.
    const platform::MsgResult answer = platform::ShowMessage(
        "フォルダ『" + folder->string() +
            "』にはファイルがあります。\nこのフォルダに書き出しますか？（同じ名前のファイルは置き換"
            "えられます）",
        kSiteCaption, platform::MsgIcon::Question, platform::MsgButtons::YesNo, 1);
    if (answer != platform::MsgResult::Yes) return;
    // The retry differs from the first attempt only in force, which carries the reader's consent
    // to the folder that already holds files.
    options.force = true;
    CWaitCursor wait;
    report = publish::ExportBookSite(m_strBookPath, *folder, options);
  }
  switch (report.status) {
    case publish::ExportStatus::Written:
      // The page count and the notes on missing links come from the report of the last attempt.
      platform::ShowMessage("『" + Cp932ForScreen(CurrentBookName()) + "』の" +
                                std::to_string(report.pages) + "ページをフォルダ『" +
                                folder->string() + "』に書き出しました。" +
                                MissingLinksText(report.missing),
                            kSiteCaption, platform::MsgIcon::Information);
      return;
    case publish::ExportStatus::BookUnreadable:
      // The export's error text is added on its own line only when there is one.
      platform::ShowMessage("ブック『" + m_strBookPath.string() + "』を読めませんでした。" +
                                (report.error.empty() ? "" : "\n" + report.error),
                            kSiteCaption, platform::MsgIcon::Warning);
      return;
    case publish::ExportStatus::FolderRefused:
      platform::ShowMessage("『" + folder->string() + "』には書き出せません。" +
                                (report.error.empty() ? "" : "\n" + report.error),
                            kSiteCaption, platform::MsgIcon::Warning);
      return;
    case publish::ExportStatus::WriteFailed:
      platform::ShowMessage("書き出しに失敗しました。\n" + report.error, kSiteCaption,
                            platform::MsgIcon::Warning);
      return;
  }
}

// Asks for a target file named after the current book, with the dialog itself confirming an
// overwrite. It then writes the PDF under a wait cursor and reports the outcome; unlike the site
// export, no second attempt is made.
void CTavoloDoc::OnExportPdf() {
  platform::FileDialogRequest request;
  request.save = true;
  request.caption = kPdfCaption;
  request.filterName = "PDFファイル(*.pdf)";
  request.filterPattern = "*.pdf";
  request.initialDir = ExportStartFolder();
  // The book name is held as CP932, so it is converted to UTF-8 before it becomes the suggested
  // file name.
  request.initialName = Cp932ForScreen(CurrentBookName()) + ".pdf";
  request.defaultExtension = "pdf";
  request.confirmOverwrite = true;
  const std::optional<std::filesystem::path> file = platform::Ui().ChooseFile(request);
  if (!file) return;
  publish::PdfReport report;
  {
    CWaitCursor wait;
    report = publish::ExportBookPdf(m_strBookPath, *file);
  }
  switch (report.status) {
    case publish::PdfStatus::Written:
      platform::ShowMessage("『" + Cp932ForScreen(CurrentBookName()) + "』の" +
                                std::to_string(report.pages) + "ページを『" + file->string() +
                                "』に書き出しました。",
                            kPdfCaption, platform::MsgIcon::Information);
      return;
    case publish::PdfStatus::BookUnreadable:
      platform::ShowMessage("ブック『" + m_strBookPath.string() + "』を読めませんでした。" +
                                (report.error.empty() ? "" : "\n" + report.error),
                            kPdfCaption, platform::MsgIcon::Warning);
      return;
    case publish::PdfStatus::WriteFailed:
      platform::ShowMessage("『" + file->string() + "』に書き出せませんでした。" +
                                (report.error.empty() ? "" : "\n" + report.error),
                            kPdfCaption, platform::MsgIcon::Warning);
      return;
  }
}

}  // namespace brisca
