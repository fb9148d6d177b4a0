#include "ide/writing_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QMdiArea>
#include <QMenu>

#include "ide/code_assist.h"
#include "ide/live_check.h"
#include "ide/main_window.h"
#include "ide/module_window.h"
#include "ide/source_editor.h"

namespace zub::ide {

WritingCommands::WritingCommands(MainWindow& window) : QObject(&window), window_(window) {
  connect(window.action("mnuEditGoToLine"), &QAction::triggered, this, &WritingCommands::goToLine);
  connect(window.action("mnuEditSelectAll"), &QAction::triggered, this, [this] {
    if (ModuleWindow* module = window_.currentModuleWindow()) module->editor()->selectAll();
  });
  connect(window.action("mnuEditComplete"), &QAction::triggered, this, &WritingCommands::completeWord);
  connect(window.action("mnuViewZoomIn"), &QAction::triggered, this, [this] { zoom(1); });
  connect(window.action("mnuViewZoomOut"), &QAction::triggered, this, [this] { zoom(-1); });
  connect(window.action("mnuViewZoomReset"), &QAction::triggered, this, [this] { zoom(0); });
  QAction* live = window.action("mnuViewLiveErrors");
  live->setCheckable(true);
  live->setChecked(window.liveCheck().isEnabled());
  connect(live, &QAction::toggled, &window.liveCheck(), &LiveCheck::setEnabled);
  connect(window.action("mnuWindowCloseAll"), &QAction::triggered, this, &WritingCommands::closeAll);
  connect(window.menu("mnuWindow"), &QMenu::aboutToShow, this, &WritingCommands::updateWindowList);
}

bool WritingCommands::goToLine() {
  ModuleWindow* module = window_.currentModuleWindow();
  if (!module) return false;
  SourceEditor* editor = module->editor();
  bool ok = false;
  const int last = std::max(1, editor->lines());
  const int line = QInputDialog::getInt(&window_, QStringLiteral("Go to Line"),
                                        QStringLiteral("Line (1 to %1):").arg(last),
                                        editor->caret().first + 1, 1, last, 1, &ok);
  if (!ok) return false;
  window_.activate(module);
  editor->goToLine(line);
  return true;
}

void WritingCommands::completeWord() {
  ModuleWindow* module = window_.currentModuleWindow();
  if (!module || !module->editor()->assist()) return;
  // What was typed since the last pause counts too.
  window_.liveCheck().refreshIndex();
  module->editor()->assist()->complete(true);
}

void WritingCommands::zoom(int steps) {
  ModuleWindow* module = window_.currentModuleWindow();
  if (!module) return;
  if (steps == 0)
    module->editor()->zoomTo(0);
  else if (steps > 0)
    module->editor()->zoomIn(steps);
  else
    module->editor()->zoomOut(-steps);
}

bool WritingCommands::closeAll() {
  for (ModuleWindow* module : window_.moduleWindows())
    if (!module->close()) return false;
  return true;
}

void WritingCommands::updateWindowList() {
  QMenu* menu = window_.menu("mnuWindow");
  qDeleteAll(windowEntries_);
  windowEntries_.clear();
  const QList<ModuleWindow*> modules = window_.moduleWindows();
  window_.action("mnuWindowBar0")->setVisible(!modules.isEmpty());
  ModuleWindow* current = window_.currentModuleWindow();
  for (int i = 0; i < modules.size(); ++i) {
    ModuleWindow* module = modules[i];
    const QString caption = module->caption() + (module->isModified() ? QStringLiteral(" *") : QString());
    auto* entry = new QAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption) : caption, menu);
    entry->setObjectName(QStringLiteral("mnuWindowList%1").arg(i + 1));
    entry->setCheckable(true);
    entry->setChecked(module == current);
    QPointer<ModuleWindow> target = module;
    connect(entry, &QAction::triggered, this, [this, target] {
      if (target) window_.activate(target);
    });
    menu->addAction(entry);
    windowEntries_.append(entry);
  }
}

}  // namespace zub::ide
