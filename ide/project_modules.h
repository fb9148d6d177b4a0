// The modules of a project as the compiler reads them: in the project's
// order, each from the window that has it open (its text as edited), else
// from its file.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <vector>

#include "translator/module_source.h"

namespace zub::ide {

class MainWindow;
class ModuleWindow;

class ProjectModules : public ModuleSource {
 public:
  // The modules of the window's project; `error` names a module that is
  // neither open nor readable.
  ProjectModules(const MainWindow& window, QString& error);

  std::size_t count() const override { return modules_.size(); }
  std::string name(std::size_t index) const override;
  void beforeRead(std::size_t index) override;
  std::string text(std::size_t index) override;
  void afterRead(std::size_t index) override;

 private:
  struct Module {
    QString path;
    QPointer<ModuleWindow> window;
    std::string text;  // read from the file when no window has it
  };
  std::vector<Module> modules_;
};

}  // namespace zub::ide
