#pragma once

// Sizes of the editor's dialogs are given in dialog units, as their layout was
// drawn: a horizontal unit is a quarter of the font's average character width,
// a vertical unit an eighth of its height.

#include <QSize>

class QWidget;

namespace brisca::editor {

// Pixels that `width` × `height` dialog units take in the widget's font.
QSize DialogUnitsToPixels(const QWidget& widget, int width, int height);

// The dialogs' font: 9 pt, a Japanese proportional Gothic where one exists.
void UseDialogFont(QWidget& dialog);

}  // namespace brisca::editor
