// The module windows as the compiler reads them: in the order they were
// opened, each named by its file (or its caption while it has none), the
// caret saved and the text refreshed before it is read, the caret put back
// after.
#pragma once

#include <QList>
#include <QPointer>

#include "ide/program_modules.h"
#include "translator/module_source.h"

namespace zub::ide {

class ModuleWindow;

class EditorModules : public ModuleSource {
 public:
  explicit EditorModules(const QList<ModuleWindow*>& windows);
  // Modules held by windows, or read from their files.
  explicit EditorModules(const QList<ProgramModule>& modules);

  std::size_t count() const override { return static_cast<std::size_t>(modules_.size()); }
  std::string name(std::size_t index) const override;
  void beforeRead(std::size_t index) override;
  std::string text(std::size_t index) override;
  void afterRead(std::size_t index) override;

 private:
  QList<ProgramModule> modules_;
};

// The name by which messages refer to a module window.
QString ModuleName(const ModuleWindow& window);

}  // namespace zub::ide
