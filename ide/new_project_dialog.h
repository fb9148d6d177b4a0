// File, New Project: frmNewProject asks the program's name on the
// calculator, the folder the project's folder goes into, and the models;
// CreateProject makes the folder with the project file and a main module
// whose MAIN compiles.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace zub::ide {

struct NewProject {
  QString name;    // on the calculator; also the project's folder and file
  QString parent;  // the folder that receives the project's folder
  bool ti89 = true;
  bool ti92p = true;
  QString folder() const;
  QString projectFile() const;
};

// Why the project cannot be made as `values` say (a name zubc refuses, no
// model, a folder that holds files already); empty when it can.
QString NewProjectProblem(const NewProject& values);

// Makes the folder, NAME.zubproj and main.zub. The project file's path,
// or an empty text with `error` set.
QString CreateProject(const NewProject& values, QString& error);

class NewProjectDialog : public QDialog {
  Q_OBJECT

 public:
  explicit NewProjectDialog(const QString& parent, QWidget* owner = nullptr);
  NewProject values() const;
  void done(int result) override;

 private:
  void showWhere();

  QLineEdit* name_;
  QLineEdit* parent_;
  QCheckBox* ti89_;
  QCheckBox* ti92p_;
  QLabel* where_;
};

}  // namespace zub::ide
