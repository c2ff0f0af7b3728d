#include "editor/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

namespace brisca::editor {

QSize DialogUnitsToPixels(const QWidget& widget, int width, int height) {
  const QFontMetrics metrics(widget.font());
  // The average width is taken over the Latin letters and rounded half up,
  // the way dialog base units have always been measured.
  const int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const int baseX = (letters / 26 + 1) / 2;
  const int baseY = metrics.height();
  return {(width * baseX + 2) / 4, (height * baseY + 4) / 8};
}

void UseDialogFont(QWidget& dialog) {
  QFont font = dialog.font();
  font.setFamilies({QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                    QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP"),
                    font.family()});
  font.setPointSize(9);
  dialog.setFont(font);
}

}  // namespace brisca::editor
