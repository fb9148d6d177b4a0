#include "ide/properties_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "translator/compiler.h"

namespace zub::ide {

PropertiesDialog::PropertiesDialog(const OutputProperties& values, QWidget* parent)
    : QDialog(parent),
      name_(new QLineEdit(QString::fromStdString(values.name), this)),
      ti89_(new QCheckBox(QStringLiteral("TI89"), this)),
      ti92p_(new QCheckBox(QStringLiteral("TI92+"), this)),
      comment_(new QLineEdit(QString::fromStdString(values.comment), this)),
      outputFolder_(new QLineEdit(values.outputFolder, this)) {
  setObjectName("frmProperties");
  setWindowTitle(QStringLiteral("Output properties"));
  setModal(true);
  name_->setObjectName("Text1");
  name_->setMaxLength(8);
  ti89_->setObjectName("Check1");
  ti89_->setChecked(values.ti89);
  ti92p_->setObjectName("Check2");
  ti92p_->setChecked(values.ti92p);
  comment_->setObjectName("txtComment");
  outputFolder_->setObjectName("txtOutput");
  outputFolder_->setPlaceholderText(QStringLiteral("beside the project file or the first module"));

  auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
  browse->setObjectName("cmdBrowse");
  connect(browse, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this, QStringLiteral("Output folder"), outputFolder_->text());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      outputFolder_->setText(dialog.selectedFiles().first());
  });
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(outputFolder_);
  folderRow->addWidget(browse);

  auto* targets = new QHBoxLayout;
  targets->addWidget(ti89_);
  targets->addWidget(ti92p_);
  targets->addStretch();

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("Command1");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Name on calculator:"), name_);
  form->addRow(QStringLiteral("Make for:"), targets);
  form->addRow(QStringLiteral("Comment:"), comment_);
  form->addRow(QStringLiteral("Output folder:"), folderRow);
  form->addRow(buttons);
}

OutputProperties PropertiesDialog::values() const {
  OutputProperties values;
  values.name = name_->text().trimmed().toStdString();
  values.comment = comment_->text().toStdString();
  values.ti89 = ti89_->isChecked();
  values.ti92p = ti92p_->isChecked();
  values.outputFolder = outputFolder_->text().trimmed();
  return values;
}

void PropertiesDialog::done(int result) {
  const OutputProperties edited = values();
  ProjectSettings settings;
  settings.name = edited.name;
  settings.comment = edited.comment;
  if (const std::string problem = CheckProjectSettings(settings); !problem.empty()) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(problem));
    (problem.rfind("The comment", 0) == 0 ? comment_ : name_)->setFocus();
    return;
  }
  settings.ti89 = edited.ti89;
  settings.ti92p = edited.ti92p;
  if (const std::string problem = CheckTargets(settings); !problem.empty()) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(problem));
    ti89_->setFocus();
    return;
  }
  QDialog::done(result);
}

}  // namespace zub::ide
