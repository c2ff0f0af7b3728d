/*
 * Builds the navigation bar as one fixed-height row: a mode label, a read-only page-number field,
 * six buttons and a bookmark mark. Every page change goes the same way: SetPageNumber writes the
 * field and emits pageNumberChanged, and OnChangePageNumber hands the text to the document and
 * then recomputes the controls. UpdateControls switches the label and the enabled buttons between
 * book-list and page mode and between history states, then emits controlsUpdated. Key presses, on
 * the bar or on any filtered child, go to RunKeyTable with the document first, and focus falls
 * back to the contents button or to the bar.
 */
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
#include "platform/cp932.h"
#include "viewer/key_table.h"
#include "viewer/tavolo_doc.h"

namespace brisca {
namespace {

constexpr int kBarHeight = 40;
constexpr int kFieldWidth = 72;
const char* const kPageNumberLabel = "ﾍﾟｰｼﾞ番号：";
const char* const kBookNumberLabel = "ﾌﾞｯｸ番号：";
const char* const kBookmarkedText = "★しおり";

// Each button is parented to the bar and gets an object name, so it can be found by that name; its
// text is read as UTF-8.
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
  // The width is the wider text plus the label's margins and frame on both sides: with advances of
  // 80 and 70, margin 0 and frame 0, the label is 80 wide in both modes.
  m_label->setFixedWidth(std::max(metrics.horizontalAdvance(QString::fromUtf8(kPageNumberLabel)),
                                  metrics.horizontalAdvance(QString::fromUtf8(kBookNumberLabel))) +
                         2 * m_label->margin() + 2 * m_label->frameWidth());
  layout->addWidget(m_label);
  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("pageNumberField"));
  // Only SetPageNumber and ClearPageNumber write the field; typed digits arrive through the key
  // table and AppendDigit instead.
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
  layout->addSpacing(8);
  m_bookmark = new QLabel(this);
  m_bookmark->setObjectName(QStringLiteral("bookmarkIndicator"));
  // Sized for its text, so the mark coming and going moves nothing.
  m_bookmark->setFixedWidth(
      m_bookmark->fontMetrics().horizontalAdvance(QString::fromUtf8(kBookmarkedText)) + 8);
  layout->addWidget(m_bookmark);
  layout->addStretch(1);

  // The filter sees key presses before the focused child does, so keypad keys work whichever
  // button has the focus. The label and the bookmark mark are not filtered because they never take
  // the focus.
  for (QWidget* child : {static_cast<QWidget*>(m_field), static_cast<QWidget*>(m_contents),
                         static_cast<QWidget*>(m_prevPage), static_cast<QWidget*>(m_nextPage),
                         static_cast<QWidget*>(m_back), static_cast<QWidget*>(m_forward),
                         static_cast<QWidget*>(m_textSize)}) {
    child->installEventFilter(this);
  }

  // Both ends live in the same object, so the connection is direct: OnChangePageNumber has
  // finished before SetPageNumber returns.
  connect(this, &CMenuView::pageNumberChanged, this, &CMenuView::OnChangePageNumber);
  connect(m_contents, &QPushButton::clicked, this, &CMenuView::OnContents);
  connect(m_prevPage, &QPushButton::clicked, this, &CMenuView::OnPrevPage);
  connect(m_nextPage, &QPushButton::clicked, this, &CMenuView::OnNextPage);
  connect(m_back, &QPushButton::clicked, this, &CMenuView::OnBack);
  connect(m_forward, &QPushButton::clicked, this, &CMenuView::OnForward);
  connect(m_textSize, &QPushButton::clicked, this, &CMenuView::OnTextSize);
}

// The bar is attached and the history emptied before the controls are computed, so the back and
// forward buttons start out disabled.
void CMenuView::OnInitialUpdate() {
  m_doc.AttachNavBar(this);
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

void CMenuView::ClearPageNumber() { m_field->clear(); }

void CMenuView::OnChangePageNumber() {
  // If the document refuses the text, the field keeps it and the controls stay as they were.
  // Otherwise the cursor goes after the last character, which keeps the end of a long number in
  // view in the narrow field.
  if (!m_doc.ShowPageNumber(PageNumber())) return;
  m_field->setCursorPosition(static_cast<int>(m_field->text().size()));
  UpdateControls();
}

void CMenuView::AppendDigit(int virtualKey) {
  // With "12" in the field and the key for 3, the field becomes "123" and the document is asked
  // for that page at once, so every digit is a page request of its own.
  SetPageNumber(PageNumber() + static_cast<char>('0' + DigitOfVirtualKey(virtualKey)));
  FocusContentsButton();
}

void CMenuView::UpdateControls() {
  const std::string text = PageNumber();
  // In book-list mode the contents button is disabled, so the focus goes to the bar itself.
  if (m_doc.IsBookList()) {
    m_label->setText(QString::fromUtf8(kBookNumberLabel));
    m_contents->setEnabled(false);
    m_prevPage->setEnabled(false);
    m_nextPage->setEnabled(false);
    FocusContentsButton();
  } else {
    m_label->setText(QString::fromUtf8(kPageNumberLabel));
    m_contents->setEnabled(true);
    // In page mode, Previous needs a current page number to step from; Next is always enabled.
    m_prevPage->setEnabled(!text.empty());
    m_nextPage->setEnabled(true);
  }
  m_bookmark->setText(m_doc.IsPageBookmarked() ? QString::fromUtf8(kBookmarkedText) : QString());
  // Whenever one of the history buttons becomes disabled, the focus moves off it to the contents
  // button, so the focus is never left on a button that cannot act.
  const bool forward = core::HasNewerEntry();
  m_forward->setEnabled(forward);
  if (!forward) FocusContentsButton();
  const bool back = core::HasOlderEntry();
  m_back->setEnabled(back);
  if (!back) FocusContentsButton();
  Q_EMIT controlsUpdated();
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

// The key table can call OnNextPage or OnPrevPage while the button is greyed, so a disabled button
// makes the step do nothing. The new id comes from the current field text.
void CMenuView::Step(bool up, QPushButton* button) {
  if (!button->isEnabled()) return;
  m_doc.GoToPage(core::StepPageId(PageNumber(), up));
  button->setFocus(Qt::OtherFocusReason);
}

void CMenuView::OnBack() { StepHistory(true, m_back); }

void CMenuView::OnForward() { StepHistory(false, m_forward); }

void CMenuView::StepHistory(bool back, QPushButton* button) {
  if (!button->isEnabled()) return;
  m_doc.StepHistory(back ? core::HistoryMode::Back : core::HistoryMode::Forward);
  // The step itself can disable the button at the end of the history; the button gets the focus
  // only if it is still enabled.
  if (button->isEnabled()) button->setFocus(Qt::OtherFocusReason);
}

void CMenuView::OnTextSize() {
  m_doc.CycleTextSize();
  m_textSize->setFocus(Qt::OtherFocusReason);
}

// A key the table handles is consumed here, so the focused button never acts on it as well; any
// other key goes on to the child as usual.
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

// Gets keys while the bar itself has the focus, which is the case in book-list mode.
void CMenuView::keyPressEvent(QKeyEvent* event) {
  if (RunKeyTable(VirtualKeyFromEvent(*event), m_doc)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace brisca
