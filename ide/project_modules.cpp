#include "ide/project_modules.h"

#include "ide/main_window.h"
#include "ide/module_file.h"
#include "ide/module_window.h"

namespace zub::ide {

ProjectModules::ProjectModules(const MainWindow& window, QString& error) {
  const IdeProject& project = window.project();
  for (const std::string& module : project.contents.modules) {
    Module entry;
    entry.path = QString::fromStdString(
        ProjectRelativePath(project.file.toStdString(), module).lexically_normal().string());
    entry.window = window.findModuleWindow(entry.path);
    if (!entry.window) {
      QByteArray bytes;
      QString problem;
      if (!ReadModuleFile(entry.path, bytes, problem)) {
        if (error.isEmpty()) error = problem;
      } else {
        entry.text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      }
    }
    modules_.push_back(std::move(entry));
  }
}

std::string ProjectModules::name(std::size_t index) const {
  return modules_[index].path.toStdString();
}

void ProjectModules::beforeRead(std::size_t index) {
  if (ModuleWindow* window = modules_[index].window) {
    window->saveCaret();
    window->refresh();
  }
}

std::string ProjectModules::text(std::size_t index) {
  if (const ModuleWindow* window = modules_[index].window) {
    const QByteArray bytes = window->text();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  return modules_[index].text;
}

void ProjectModules::afterRead(std::size_t index) {
  if (ModuleWindow* window = modules_[index].window) window->restoreCaret();
}

}  // namespace zub::ide
