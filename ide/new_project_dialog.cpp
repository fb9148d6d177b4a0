#include "ide/new_project_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

#include "ide/calc_name.h"
#include "ide/module_file.h"
#include "translator/project_file.h"

namespace zub::ide {

namespace {

// The main module of a new project: it compiles and shows the program's
// name until a key is pressed.
QByteArray MainModuleText(const QString& name) {
  return QStringLiteral(
             "' %1: the main module. The program starts in MAIN.\r\n"
             "Procedure MAIN:\r\n"
             "  Clear\r\n"
             "  Locate 1, 1, \"%1\", 1\r\n"
             "  WaitKey\r\n")
      .arg(name)
      .toUtf8();
}

// A name for a new program not taken yet in `parent`.
QString FreeName(const QString& parent) {
  QString name = QStringLiteral("mygame");
  for (int n = 2; QFileInfo::exists(QDir(parent).filePath(name)); ++n)
    name = QStringLiteral("mygame%1").arg(n);
  return name;
}

}  // namespace

QString NewProject::folder() const {
  return QDir::cleanPath(QDir(parent).absoluteFilePath(name));
}

QString NewProject::projectFile() const {
  return QDir(folder()).filePath(name + QStringLiteral(".zubproj"));
}

QString NewProjectProblem(const NewProject& values) {
  if (!ValidCalcName(values.name))
    return QStringLiteral(
               "Invalid on-calculator name \"%1\": use 1 to 8 characters, a letter first, then "
               "letters, digits or _")
        .arg(values.name);
  if (!values.ti89 && !values.ti92p)
    return QStringLiteral("Choose at least one model to make the program for.");
  if (values.parent.trimmed().isEmpty()) return QStringLiteral("Choose the folder the project goes into.");
  const QFileInfo folder(values.folder());
  if (folder.exists() &&
      !(folder.isDir() &&
        QDir(folder.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)))
    return QStringLiteral("%1 exists already: choose another name or folder.").arg(folder.filePath());
  return {};
}

QString CreateProject(const NewProject& values, QString& error) {
  error = NewProjectProblem(values);
  if (!error.isEmpty()) return {};
  if (!QDir().mkpath(values.folder())) {
    error = QStringLiteral("%1 cannot be made.").arg(values.folder());
    return {};
  }
  const QString main = QDir(values.folder()).filePath(QStringLiteral("main.zub"));
  if (!WriteModuleFile(main, MainModuleText(values.name), error)) return {};
  ProjectFile project;
  project.name = values.name.toStdString();
  project.ti89 = values.ti89;
  project.ti92p = values.ti92p;
  project.modules = {"main.zub"};
  const std::string text = "# " + project.name + ": build it with Compile (F7), or zubc " + project.name +
                           ".zubproj\n" + ProjectFileText(project);
  QSaveFile file(values.projectFile());
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit()) {
    error = QStringLiteral("%1 cannot be written: %2").arg(values.projectFile(), file.errorString());
    return {};
  }
  return values.projectFile();
}

NewProjectDialog::NewProjectDialog(const QString& parent, QWidget* owner)
    : QDialog(owner),
      name_(new QLineEdit(FreeName(parent), this)),
      parent_(new QLineEdit(parent, this)),
      ti89_(new QCheckBox(QStringLiteral("TI89"), this)),
      ti92p_(new QCheckBox(QStringLiteral("TI92+"), this)),
      where_(new QLabel(this)) {
  setObjectName("frmNewProject");
  setWindowTitle(QStringLiteral("New Project"));
  setModal(true);
  name_->setObjectName("txtName");
  name_->setMaxLength(8);
  parent_->setObjectName("txtFolder");
  ti89_->setObjectName("Check1");
  ti89_->setChecked(true);
  ti92p_->setObjectName("Check2");
  ti92p_->setChecked(true);
  where_->setObjectName("lblWhere");
  where_->setWordWrap(true);

  auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
  browse->setObjectName("cmdBrowse");
  connect(browse, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this, QStringLiteral("Folder of the new project"), parent_->text());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      parent_->setText(dialog.selectedFiles().first());
  });
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(parent_);
  folderRow->addWidget(browse);
  auto* targets = new QHBoxLayout;
  targets->addWidget(ti89_);
  targets->addWidget(ti92p_);
  targets->addStretch();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cmdCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Name on calculator:"), name_);
  form->addRow(QStringLiteral("In the folder:"), folderRow);
  form->addRow(QStringLiteral("Make for:"), targets);
  form->addRow(where_);
  form->addRow(buttons);
  connect(name_, &QLineEdit::textChanged, this, &NewProjectDialog::showWhere);
  connect(parent_, &QLineEdit::textChanged, this, &NewProjectDialog::showWhere);
  showWhere();
}

NewProject NewProjectDialog::values() const {
  return {name_->text().trimmed(), parent_->text().trimmed(), ti89_->isChecked(), ti92p_->isChecked()};
}

void NewProjectDialog::showWhere() {
  where_->setText(QStringLiteral("Makes %1 with the main module main.zub.").arg(values().projectFile()));
}

void NewProjectDialog::done(int result) {
  if (result == QDialog::Accepted) {
    if (const QString problem = NewProjectProblem(values()); !problem.isEmpty()) {
      QMessageBox::warning(this, windowTitle(), problem);
      name_->setFocus();
      return;
    }
  }
  QDialog::done(result);
}

}  // namespace zub::ide
