/*
 * Presents the module windows, or module texts already read from files, to the compiler as an
 * indexed ModuleSource. A module that has a window gets its caret saved and its editor refreshed
 * before the read, then its caret restored after. A ProgramModule without a window supplies its
 * stored fileText instead.
 */
#include "ide/editor_modules.h"

#include "ide/module_window.h"

namespace zub::ide {

// An unsaved window has no file name, so messages use its caption until it is saved.
QString ModuleName(const ModuleWindow& window) {
  return window.fileName().isEmpty() ? window.caption() : window.fileName();
}

EditorModules::EditorModules(const QList<ModuleWindow*>& windows) {
  // Windows get an empty fileText, because text() reads a module that has a window from the
  // window.
  for (ModuleWindow* window : windows) modules_.append({ModuleName(*window), window, {}});
}

EditorModules::EditorModules(const QList<ProgramModule>& modules) : modules_(modules) {}

std::string EditorModules::name(std::size_t index) const {
  return modules_[static_cast<qsizetype>(index)].name.toStdString();
}

void EditorModules::beforeRead(std::size_t index) {
  if (ModuleWindow* window = modules_[static_cast<qsizetype>(index)].window) {
    window->saveCaret();
    window->refresh();
  }
}

std::string EditorModules::text(std::size_t index) {
  const ProgramModule& module = modules_[static_cast<qsizetype>(index)];
  const QByteArray bytes = module.window ? module.window->text() : module.fileText;
  // The copy uses the byte count rather than stopping at a terminator, so zero bytes in the text
  // are kept.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void EditorModules::afterRead(std::size_t index) {
  if (ModuleWindow* window = modules_[static_cast<qsizetype>(index)].window) window->restoreCaret();
}

}  // namespace zub::ide
