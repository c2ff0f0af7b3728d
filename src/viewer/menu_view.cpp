#include "viewer/menu_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/book.h"
#include "core/history.h"
#include "core/render.h"
#include "core/settings.h"
#include "platform/cp932.h"
#include "platform/profile_file.h"
#include "viewer/book_names.h"
#include "viewer/key_table.h"
#include "viewer/main_frame.h"
#include "viewer/tavolo_doc.h"
#include "viewer/tavolo_view.h"

namespace brisca {
namespace {

constexpr int kBarHeight = 40;
constexpr int kFieldWidth = 72;
const char* const kPageNumberLabel = "ﾍﾟｰｼﾞ番号：";
const char* const kBookNumberLabel = "ﾌﾞｯｸ番号：";

QPushButton* AddButton(QHBoxLayout* layout, QWidget* parent, const char* text, const char* name) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  layout->addWidget(button);
  return button;
}

}  // namespace

CMenuView::CMenuView(CTavoloDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
  setObjectName(QStringLiteral("navigationBar"));
  setFixedHeight(kBarHeight);
  // The bar takes the focus itself while the contents button is disabled, so
  // the keypad keeps working in book-list mode.
  setFocusPolicy(Qt::ClickFocus);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 2, 8, 2);
  m_label = new QLabel(QString::fromUtf8(kPageNumberLabel), this);
  m_label->setObjectName(QStringLiteral("pageNumberLabel"));
  // The label switches between both texts with the mode; sized for the wider
  // one, the field and the buttons after it stay where they are.
  const QFontMetrics metrics = m_label->fontMetrics();
  m_label->setFixedWidth(std::max(metrics.horizontalAdvance(QString::fromUtf8(kPageNumberLabel)),
                                  metrics.horizontalAdvance(QString::fromUtf8(kBookNumberLabel))) +
                         2 * m_label->margin() + 2 * m_label->frameWidth());
  layout->addWidget(m_label);
  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("pageNumberField"));
  m_field->setReadOnly(true);
  m_field->setAlignment(Qt::AlignRight);
  m_field->setFixedWidth(kFieldWidth);
  layout->addWidget(m_field);
  layout->addSpacing(4);
  m_contents = AddButton(layout, this, "目次(／)", "contentsButton");
  m_contents->setFocusPolicy(Qt::ClickFocus);  // no tab stop
  m_prevPage = AddButton(layout, this, "前ﾍﾟｰｼﾞ(＊)", "prevPageButton");
  m_nextPage = AddButton(layout, this, "次ﾍﾟｰｼﾞ(－)", "nextPageButton");
  m_back = AddButton(layout, this, "戻る(←)", "backButton");
  m_forward = AddButton(layout, this, "進む(→)", "forwardButton");
  m_textSize = AddButton(layout, this, "文字(＋)", "textSizeButton");
  layout->addStretch(1);

  for (QWidget* child : {static_cast<QWidget*>(m_field), static_cast<QWidget*>(m_contents),
                         static_cast<QWidget*>(m_prevPage), static_cast<QWidget*>(m_nextPage),
                         static_cast<QWidget*>(m_back), static_cast<QWidget*>(m_forward),
                         static_cast<QWidget*>(m_textSize)}) {
    child->installEventFilter(this);
  }

  connect(this, &CMenuView::pageNumberChanged, this, &CMenuView::OnChangePageNumber);
  connect(m_contents, &QPushButton::clicked, this, &CMenuView::OnContents);
  connect(m_prevPage, &QPushButton::clicked, this, &CMenuView::OnPrevPage);
  connect(m_nextPage, &QPushButton::clicked, this, &CMenuView::OnNextPage);
  connect(m_back, &QPushButton::clicked, this, &CMenuView::OnBack);
  connect(m_forward, &QPushButton::clicked, this, &CMenuView::OnForward);
  connect(m_textSize, &QPushButton::clicked, this, &CMenuView::OnTextSize);
}

void CMenuView::OnInitialUpdate() {
  m_doc.m_pNavBar = this;
  m_doc.m_nHistoryMode = core::HistoryMode::NewVisit;
  m_doc.ResetHistory();
  UpdateControls();
}

void CMenuView::SetPageNumber(const std::string& pageId) {
  m_field->setText(QString::fromStdString(platform::Cp932ToUtf8(pageId).text));
  Q_EMIT pageNumberChanged();
}

std::string CMenuView::PageNumber() const {
  return platform::Utf8ToCp932(m_field->text().toStdString()).text;
}

void CMenuView::OnChangePageNumber() {
  const std::string text = PageNumber();
  // The history's free-slot marker and an identifier too long to be one show
  // the contents page; that call empties the field and comes back here.
  if (text == core::kFreeSlot || text.size() > core::kMaxPageIdBytes) {
    m_doc.GoToPage(std::string());
    return;
  }
  m_doc.m_strPageId = text;
  {
    // The page on screen and the visit go into the settings file together:
    // one rewrite of it per page shown instead of two.
    platform::ProfileBatch settings(core::SettingsPath());
    m_doc.m_strPageHtml = core::PageToHtml(text, m_doc.m_strBookPath, settings);
    core::WritePageFile(m_doc.m_strPageHtml);
    if (m_doc.m_pView != nullptr) m_doc.m_pView->ShowPageFile();
    if (m_doc.m_bBookList) {
      m_doc.RecordVisit(std::string(), std::string(), m_doc.m_nHistoryMode, settings);
    } else {
      m_doc.RecordVisit(m_doc.m_strBookName, text, m_doc.m_nHistoryMode, settings);
    }
    settings.Commit();
  }
  m_field->setCursorPosition(static_cast<int>(m_field->text().size()));
  UpdateControls();
}

void CMenuView::AppendDigit(int virtualKey) {
  const int digit = virtualKey >= kVkNumpad0 ? virtualKey - kVkNumpad0 : virtualKey - kVk0;
  SetPageNumber(PageNumber() + static_cast<char>('0' + digit));
  FocusContentsButton();
}

void CMenuView::UpdateControls() {
  const std::string text = PageNumber();
  if (m_doc.m_bBookList) {
    m_label->setText(QString::fromUtf8(kBookNumberLabel));
    m_contents->setEnabled(false);
    m_prevPage->setEnabled(false);
    m_nextPage->setEnabled(false);
    FocusContentsButton();
  } else {
    m_label->setText(QString::fromUtf8(kPageNumberLabel));
    m_contents->setEnabled(true);
    m_prevPage->setEnabled(!text.empty());
    m_nextPage->setEnabled(true);
  }
  const bool forward = core::HasNewerEntry();
  m_forward->setEnabled(forward);
  if (!forward) FocusContentsButton();
  const bool back = core::HasOlderEntry();
  m_back->setEnabled(back);
  if (!back) FocusContentsButton();
  if (m_doc.m_pFrame != nullptr) m_doc.m_pFrame->OnUpdateCommandUI();
}

void CMenuView::FocusContentsButton() {
  if (m_contents->isEnabled()) {
    m_contents->setFocus(Qt::OtherFocusReason);
  } else {
    setFocus(Qt::OtherFocusReason);
  }
}

void CMenuView::OnContents() { m_doc.ShowContents(); }

void CMenuView::OnNextPage() { Step(true, m_nextPage); }

void CMenuView::OnPrevPage() { Step(false, m_prevPage); }

void CMenuView::Step(bool up, QPushButton* button) {
  if (!button->isEnabled()) return;
  m_doc.GoToPage(core::StepPageId(PageNumber(), up));
  button->setFocus(Qt::OtherFocusReason);
}

void CMenuView::OnBack() { StepHistory(true, m_back); }

void CMenuView::OnForward() { StepHistory(false, m_forward); }

void CMenuView::StepHistory(bool back, QPushButton* button) {
  if (!button->isEnabled()) return;
  const core::HistoryMode mode = back ? core::HistoryMode::Back : core::HistoryMode::Forward;
  m_doc.m_nHistoryMode = mode;
  const core::HistoryTarget target = core::ReadHistoryStep(mode);
  if (target.bookList) {
    m_doc.ShowBookList();
  } else {
    // An entry of another book reopens that book, so the page shown is the
    // page the reader saw there. An entry without a name was made on the
    // default book, before any book was opened.
    if (target.bookName != m_doc.m_strBookName) {
      if (target.bookName.empty()) {
        m_doc.m_strBookPath = core::ModulePath(core::kDefaultBookFile);
      } else if (const std::optional<BookRef> book =
                     ResolveListedBookName(target.bookName, "ブックを開く")) {
        m_doc.m_strBookPath = book->path;
      }
    }
    m_doc.m_strBookName = target.bookName;
    m_doc.GoToPage(target.pageId);
  }
  m_doc.m_nHistoryMode = core::HistoryMode::NewVisit;
  if (button->isEnabled()) button->setFocus(Qt::OtherFocusReason);
}

void CMenuView::OnTextSize() {
  const auto settings = core::SettingsPath();
  const std::uint32_t size = core::ReadIniInt(settings, core::kSectionSystem, core::kKeySize, 0);
  // The button cycles small, medium, large; any other stored step starts over.
  int next = 0;
  if (size == 0) {
    next = 1;
  } else if (size == 1) {
    next = 3;
  }
  core::WriteIniInt(settings, core::kSectionSystem, core::kKeySize, next);
  if (m_doc.m_pView != nullptr) m_doc.m_pView->RefreshPage();
  m_textSize->setFocus(Qt::OtherFocusReason);
}

bool CMenuView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (RunKeyTable(VirtualKeyFromEvent(*static_cast<QKeyEvent*>(event)), m_doc)) return true;
  } else if (event->type() == QEvent::FocusIn && watched == m_field) {
    // The page-number field is written only by the program; it never keeps
    // the focus.
    FocusContentsButton();
  }
  return QWidget::eventFilter(watched, event);
}

void CMenuView::keyPressEvent(QKeyEvent* event) {
  if (RunKeyTable(VirtualKeyFromEvent(*event), m_doc)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace brisca
