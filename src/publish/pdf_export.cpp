/*
 * Turns a book into a PDF: ReadPages collects each page's id, title and rendered HTML, BookHtml
 * joins them into one Qt rich-text document with an anchor per page, and ExportBookPdf lays that
 * document out on sheets of the chosen paper and paints them through QPdfWriter into memory. Page
 * links are taken out of the document before layout by TakePageLinks, and the export then measures
 * where each link and each page heading fell, in PDF points on each sheet. Those positions go to
 * NavigationUpdate, whose bytes are appended to the PDF before QSaveFile writes the file.
 */
#include "publish/pdf_export.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unordered_map>

#include "core/book.h"
#include "core/book_list.h"
#include "core/book_pages.h"
#include "core/render.h"
#include "core/settings.h"
#include "platform/cp932.h"
#include "publish/pdf_update.h"
#include "publish/site_links.h"
#include "publish/site_text.h"

namespace brisca::publish {
namespace {

namespace fs = std::filesystem;

// Layout positions are in these device pixels; they become PDF points by 72 / 300 = 0.24.
constexpr int kResolution = 300;
constexpr double kPointsPerInch = 72.0;
// The same margin on all four sides.
constexpr double kMarginMillimetres = 15.0;
constexpr double kBodyPointSize = 11.0;
// A link target is "#p" plus the page's index in the PDF order, e.g. "#p3" for the fourth page;
// the matching anchor is named "p3", which HeadingTops reads back.
constexpr std::string_view kAnchorPrefix = "#p";
const char* const kFontFamily = "Noto Sans CJK JP";

// An empty id marks the contents page, which the PDF always puts first.
struct Page {
  std::string id;     // CP932
  std::string title;  // CP932 HTML
  std::string body;   // CP932 HTML fragment
};

// The pages in the order the PDF shows them: the contents page first, then
// the others as they stand in the book.
bool ReadPages(const fs::path& book, std::vector<Page>& pages) {
  // Reads the book twice: the first pass lists the page ids to fix the PDF order, the second
  // renders every page and files its title and body under that order.
  std::ifstream in;
  if (!core::OpenBookForReading(book, in)) return false;
  std::vector<std::string> order;
  if (!core::ListPageIds(in, order)) return false;
  std::unordered_map<std::string, std::size_t> index;
  pages.clear();
  for (const auto& id : order) {
    // The contents page (empty id) goes to the front; every other page follows in book order.
    if (id.empty()) pages.insert(pages.begin(), Page{id, {}, {}});
  }
  for (const auto& id : order) {
    if (!id.empty()) pages.push_back(Page{id, {}, {}});
  }
  for (std::size_t i = 0; i < pages.size(); ++i) index.emplace(pages[i].id, i);
  in.close();
  if (!core::OpenBookForReading(book, in)) return false;
  core::PageHtmlBuilder builder(0);
  std::string title;
  core::AllPagesSink sink;
  // The heading is kept so that onPagesDone can give it to the ids rendered with it.
  sink.onHeading = [&](std::string_view heading) {
    builder.Heading(heading);
    title = heading;
  };
  sink.onBodyLine = [&](std::string_view line, bool first) { builder.BodyLine(line, first); };
  // One rendering can stand for several ids, which all get the same title and body. The scan must
  // report only ids the first pass listed: index.at throws for any other.
  sink.onPagesDone = [&](const std::vector<std::string>& ids) {
    const std::string fragment = builder.Finish();
    for (const auto& id : ids) {
      Page& page = pages[index.at(id)];
      page.title = title;
      page.body = fragment;
    }
  };
  return core::ScanAllPages(in, sink);
}

// Qt needs an application object to draw text; the command line has none.
// Its start-up remarks (a missing runtime folder when run as root) are no
// business of the command's user, so they are held back while it starts.
void EnsureGuiApplication() {
  // Returns at once when any application object exists already.
  if (QCoreApplication::instance() != nullptr) return;
  // Draws offscreen unless the caller chose a platform; the overwrite flag 0 keeps a value set in
  // the meantime.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static because QGuiApplication keeps referring to argc and argv, which must outlive it.
  static int argc = 1;
  static char name[] = "brisca-book";
  static char* argv[] = {name, nullptr};
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
          std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        }
      });
  // Static, so it lives until the program exits and later exports reuse it through the check
  // above.
  static QGuiApplication app(argc, argv);
  // Later messages go to whatever handler was installed before.
  qInstallMessageHandler(previous);
}

// A4 is also the answer for any value outside the switch.
QPageSize::PageSizeId PageSizeOf(Paper paper) {
  switch (paper) {
    case Paper::A5:
      return QPageSize::A5;
    case Paper::B5:
      return QPageSize::B5;
    case Paper::Letter:
      return QPageSize::Letter;
    case Paper::Legal:
      return QPageSize::Legal;
    case Paper::A4:
      break;
  }
  return QPageSize::A4;
}

QString Html(std::string_view cp932) {
  return QString::fromStdString(platform::Cp932ToUtf8(cp932).text);
}

// The whole book as one document; page links point at "#p" + the page's
// place in the PDF, every other command link becomes text.
QString BookHtml(const std::vector<Page>& pages) {
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < pages.size(); ++i) index.emplace(pages[i].id, i);
  LinkResolver resolver;
  // Maps a page id to its anchor, e.g. the page at index 2 becomes "#p2"; an unknown id gives
  // nullopt.
  resolver.page = [&](std::string_view id) -> std::optional<std::string> {
    const auto it = index.find(std::string(id));
    if (it == index.end()) return std::nullopt;
    return std::string(kAnchorPrefix) + std::to_string(it->second);
  };
  QString html = QStringLiteral("<html><body>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    std::vector<MissingLink> missing;
    const std::string body = RewriteLinks(pages[i].body, resolver, missing);
    QString title = Html(StripTags(pages[i].title)).trimmed();
    // A page whose title is empty after tags are stripped is headed by its id.
    if (title.isEmpty()) title = Html(pages[i].id);
    // Every heading after the first starts a new sheet, so each page begins at the top of one.
    html += i == 0 ? QStringLiteral("<h2>")
                   : QStringLiteral("<h2 style=\"page-break-before: always\">");
    // The anchor name "p<i>" is what HeadingTops looks for to place the page's destination.
    html += QStringLiteral("<a name=\"p%1\">").arg(i) + title.toHtmlEscaped() +
            QStringLiteral("</a></h2><div>");
    // The rendered page opens with its title, which the heading shows already.
    std::string_view shown = body;
    // Only this exact markup is removed; a body starting any other way keeps its first line.
    const std::string titleLine = "<font size=+1>" + pages[i].title + "</font>";
    if (shown.starts_with(titleLine)) shown.remove_prefix(titleLine.size());
    html += Html(shown);
    html += QStringLiteral("</div>");
  }
  html += QStringLiteral("</body></html>");
  return html;
}

// A link's document positions, start inclusive and end exclusive, and the index of the page it
// points to.
struct LinkSpan {
  int start = 0;
  int end = 0;
  std::size_t target = 0;
};

// Qt would write a page link as a web address; the links are taken out of
// the document, keeping their look, and written as PDF links afterwards.
std::vector<LinkSpan> TakePageLinks(QTextDocument& doc) {
  // Spans are collected first and reformatted afterwards, so the fragments being walked do not
  // change under the walk.
  std::vector<LinkSpan> spans;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QString href = fragment.charFormat().anchorHref();
      if (!href.startsWith(QLatin1String(kAnchorPrefix.data(), kAnchorPrefix.size()))) continue;
      bool ok = false;
      // An href of "#p" followed by anything but a number is skipped and keeps its anchor.
      const std::size_t target = href.mid(static_cast<int>(kAnchorPrefix.size())).toULongLong(&ok);
      if (!ok) continue;
      spans.push_back({fragment.position(), fragment.position() + fragment.length(), target});
    }
  }
  for (const auto& span : spans) {
    QTextCursor cursor(&doc);
    // A cursor's char format is that of the character before it, so start + 1 reads the link's
    // first character; its colour and underline are kept, only the anchor and href are cleared,
    // and the result is set over the whole span.
    cursor.setPosition(span.start + 1);
    QTextCharFormat format = cursor.charFormat();
    format.setAnchor(false);
    format.clearProperty(QTextFormat::AnchorHref);
    cursor.setPosition(span.start);
    cursor.setPosition(span.end, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
  }
  return spans;
}

// Where each page's heading stands: the fragment that carries its anchor.
std::vector<double> HeadingTops(const QTextDocument& doc, std::size_t count) {
  // -1 marks a page whose anchor was not found; the first anchor of each number wins, and the top
  // is that of the block holding it, in document pixels.
  std::vector<double> tops(count, -1);
  const auto* layout = doc.documentLayout();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      for (const QString& name : it.fragment().charFormat().anchorNames()) {
        // Anchor names not of the form p<number>, or beyond the page count, are ignored.
        if (!name.startsWith(QLatin1Char('p'))) continue;
        bool ok = false;
        const std::size_t i = name.mid(1).toULongLong(&ok);
        if (ok && i < count && tops[i] < 0) tops[i] = layout->blockBoundingRect(block).top();
      }
    }
  }
  return tops;
}

}  // namespace

// Matches without ASCII case, so "Letter" and "A4" both work; any other name gives nullopt.
std::optional<Paper> PaperByName(std::string_view name) {
  std::string lower;
  for (const char c : name)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower == "a4") return Paper::A4;
  if (lower == "a5") return Paper::A5;
  if (lower == "b5") return Paper::B5;
  if (lower == "letter") return Paper::Letter;
  if (lower == "legal") return Paper::Legal;
  return std::nullopt;
}

PdfReport ExportBookPdf(const fs::path& book, const fs::path& file, const PdfOptions& options) {
  PdfReport report;
  std::vector<Page> pages;
  if (!ReadPages(book, pages)) {
    report.status = PdfStatus::BookUnreadable;
    report.error = book.string() + ": cannot be read";
    return report;
  }
  // Inserted before report.pages is counted, so that count includes a contents page the book did
  // not have.
  if (pages.empty() || !pages.front().id.empty()) {
    // A book without a contents page still opens on one.
    pages.insert(pages.begin(), Page{"", {}, MissingContentsFragment()});
  }
  report.pages = pages.size();
  EnsureGuiApplication();

  QByteArray bytes;
  std::vector<PdfDestination> destinations;
  std::vector<PdfLink> links;
  {
    // The PDF is built in memory, so that NavigationUpdate can append to it and the file is
    // written only once it is complete. The inner scope ends painter, writer and buffer before the
    // bytes are used below.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("brisca-book"));
    writer.setTitle(Html(core::BookNameForPath(book).value_or(std::string())));
    const QPageLayout pageLayout(
        QPageSize(PageSizeOf(options.paper)), QPageLayout::Portrait,
        QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres),
        QPageLayout::Millimeter);
    writer.setPageLayout(pageLayout);

    QTextDocument doc;
    // The layout measures text with the writer's 300 dpi metrics, so the positions taken below
    // match what is painted.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(QFont(QString::fromLatin1(kFontFamily), 0));
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPointSizeF(kBodyPointSize);
    doc.setDefaultFont(font);
    // With no margin, document coordinates start at the top left of the sheet's paint rectangle.
    doc.setDocumentMargin(0);
    doc.setHtml(BookHtml(pages));
    const std::vector<LinkSpan> spans = TakePageLinks(doc);
    // The paper minus its margins in device pixels; for A4, 210 mm less 2 × 15 mm is 180 mm, about
    // 2126 pixels wide.
    const QRect paint = pageLayout.paintRectPixels(kResolution);
    const double sheetHeight = paint.height();
    // The document now breaks into sheets of this height, and pageCount gives how many.
    doc.setPageSize(QSizeF(paint.width(), sheetHeight));
    const std::size_t sheets = static_cast<std::size_t>(doc.pageCount());

    // Device pixels to PDF points on a sheet.
    const double scale = kPointsPerInch / kResolution;
    const double sheetPoints = pageLayout.fullRectPoints().height();
    // PDF y grows upward from the sheet's bottom edge; this turns a y measured down from the top
    // of a sheet's paint area into it. For A4 (842 points, top margin 177 pixels), y = 0 gives 842
    // - 177 × 0.24 = 799.52.
    const auto toPoints = [&](double yOnSheet) {
      return sheetPoints - (paint.top() + yOnSheet) * scale;
    };
    const std::vector<double> tops = HeadingTops(doc, pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // A page whose heading was not found points at the top of the first sheet.
      const double y = tops[i] < 0 ? 0 : tops[i];
      // Example: y = 5000 with a sheet height of 3000 lands on sheet 1, 2000 pixels down it.
      const auto sheet = static_cast<std::size_t>(std::floor(y / sheetHeight));
      destinations.push_back({sheet, toPoints(y - sheet * sheetHeight),
                              Html(StripTags(pages[i].title)).trimmed().toStdString()});
      if (destinations.back().title.empty()) {
        destinations.back().title = platform::Cp932ToUtf8(pages[i].id).text;
      }
    }
    const auto* layout = doc.documentLayout();
    // One rectangle per laid-out line the span touches, so a link wrapped onto two lines gives two
    // rectangles to the same target.
    for (const auto& span : spans) {
      // A fragment never crosses blocks, so the whole span lies in this one block.
      const QTextBlock block = doc.findBlock(span.start);
      const QTextLayout* text = block.layout();
      const QPointF origin = layout->blockBoundingRect(block).topLeft();
      const int from = span.start - block.position();
      const int to = span.end - block.position();
      for (int l = 0; l < text->lineCount(); ++l) {
        const QTextLine line = text->lineAt(l);
        const int lineFrom = std::max(from, line.textStart());
        const int lineTo = std::min(to, line.textStart() + line.textLength());
        if (lineFrom >= lineTo) continue;
        const double top = origin.y() + line.y();
        const auto sheet = static_cast<std::size_t>(std::floor(top / sheetHeight));
        const double y = top - sheet * sheetHeight;
        const double left = (paint.left() + origin.x() + line.cursorToX(lineFrom)) * scale;
        const double right = (paint.left() + origin.x() + line.cursorToX(lineTo)) * scale;
        // The lower edge comes from the line's bottom, the upper from its top, both turned into
        // points on the line's sheet.
        links.push_back(
            {sheet, left, toPoints(y + line.height()), right, toPoints(y), span.target});
      }
    }

    QPainter painter(&writer);
    for (std::size_t s = 0; s < sheets; ++s) {
      // Qt's writer starts on the first sheet already; only later sheets need a new page.
      if (s > 0) writer.newPage();
      painter.save();
      // Each sheet shifts the document up by s sheet heights and draws only that slice of it.
      painter.translate(0, -static_cast<double>(s) * sheetHeight);
      doc.drawContents(&painter, QRectF(0, s * sheetHeight, paint.width(), sheetHeight));
      painter.restore();
    }
    painter.end();
    report.sheets = sheets;
  }

  // On nullopt the PDF stays as Qt wrote it.
  const std::optional<std::string> update =
      NavigationUpdate(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       destinations, links);
  if (update) bytes.append(update->data(), static_cast<qsizetype>(update->size()));

  // QSaveFile writes a temporary file and commit renames it into place, so a failed export leaves
  // any earlier file alone; report.status is changed only here.
  QSaveFile out(QString::fromStdString(file.string()));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    report.status = PdfStatus::WriteFailed;
    report.error = file.string() + ": " + out.errorString().toStdString();
  }
  return report;
}

}  // namespace brisca::publish
