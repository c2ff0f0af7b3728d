/*
 * Builds the version box: a group frame with the application's window icon beside three lines
 * (product name, version, release), and a close button below that accepts the dialog. The name
 * label is kept in a member so softwareNameLabel can hand it out. The labels carry object names so
 * they can be found by name.
 */
#include "viewer/about_dlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "viewer/product_title.h"

namespace brisca {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const QString title = QString::fromStdString(GetProductTitle());
  setWindowTitle(title);

  // Each widget gets the dialog or the group as its parent, so Qt deletes them all with the
  // dialog.
  auto* group = new QGroupBox(QStringLiteral("ｿﾌﾄｳｪｱ情報"), this);
  auto* icon = new QLabel(group);
  icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  m_name = new QLabel(QStringLiteral("ｿﾌﾄｳｪｱ名 : ") + title, group);
  m_name->setObjectName(QStringLiteral("softwareName"));
  auto* version = new QLabel(QStringLiteral("ﾊﾞｰｼﾞｮﾝ    :　1.0.0.5"), group);
  version->setObjectName(QStringLiteral("version"));
  auto* release = new QLabel(QStringLiteral("ﾘﾘｰｽ       :　2003年5月"), group);
  release->setObjectName(QStringLiteral("release"));

  auto* lines = new QVBoxLayout;
  lines->addWidget(m_name);
  lines->addWidget(version);
  lines->addWidget(release);
  auto* groupLayout = new QHBoxLayout(group);
  groupLayout->addWidget(icon, 0, Qt::AlignTop);
  groupLayout->addLayout(lines, 1);

  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  // As the default button, it also closes the box on Enter.
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(close, 0, Qt::AlignHCenter);
}

}  // namespace brisca
