#include "ide/about_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "zub_version.h"

namespace zub::ide {

namespace {

// The product name: a click on it closes the box, as the OK button does.
class ProductName : public QLabel {
 public:
  ProductName(QDialog* dialog) : QLabel(QStringLiteral("ZUB-Basic Compiler"), dialog), dialog_(dialog) {
    setObjectName("lblTitle");
    QFont font = this->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { dialog_->accept(); }

 private:
  QDialog* dialog_;
};

}  // namespace

QString VersionText() {
  return QStringLiteral("Version %1.%2.%3")
      .arg(ZUB_VERSION_MAJOR)
      .arg(ZUB_VERSION_MINOR)
      .arg(ZUB_VERSION_PATCH);
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(QStringLiteral("About..."));
  setModal(true);

  auto* info =
      new QLabel(QStringLiteral("A BASIC compiler for the TI-89 and TI-92 Plus calculators.\n"
                                "The language and the tools are described in the guide: Help, Quick start."),
                 this);
  info->setObjectName("lblDescription");
  auto* version = new QLabel(VersionText(), this);
  version->setObjectName("lblVersion");
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("Command1");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new ProductName(this));
  layout->addWidget(info);
  layout->addWidget(version);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace zub::ide
