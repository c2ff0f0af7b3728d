// The baseline for the viewer's start-up: the least a Qt program must do to
// show the same page file. It reads one CP932 page file (the path is its only
// argument), decodes it through the same codec as the viewer and shows it in a
// QTextBrowser of the viewer's default size.

#include <QApplication>
#include <QString>
#include <QTextBrowser>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/cp932.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto page = brisca::platform::Cp932ToUtf8(bytes);

  QTextBrowser browser;
  browser.setHtml(QString::fromStdString(page.text));
  browser.resize(640, 480);
  browser.show();
  return QApplication::exec();
}
