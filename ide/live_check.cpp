#include "ide/live_check.h"

#include "ide/editor_modules.h"
#include "ide/main_window.h"
#include "ide/module_window.h"
#include "ide/program_modules.h"
#include "ide/source_editor.h"
#include "library/image_import.h"
#include "translator/program_check.h"

namespace zub::ide {

QList<QPair<QString, Diagnostic>> GroupMessages(const std::vector<Message>& messages) {
  QList<QPair<QString, Diagnostic>> grouped;
  for (const Message& message : messages) {
    if (message.severity == Severity::Note) {
      if (!grouped.isEmpty())
        grouped.last().second.text += "\nnote: " + QString::fromUtf8(ShowControls(message.text));
      continue;
    }
    if (message.severity == Severity::Info || message.module.empty() || message.line <= 0) continue;
    Diagnostic diagnostic;
    diagnostic.line = static_cast<int>(message.line);
    diagnostic.severity = message.severity;
    diagnostic.text =
        (message.severity == Severity::Error ? QStringLiteral("error: ") : QStringLiteral("warning: ")) +
        QString::fromUtf8(ShowControls(message.text));
    grouped.append({QString::fromStdString(message.module), diagnostic});
  }
  return grouped;
}

LiveCheck::LiveCheck(MainWindow& window) : QObject(&window), window_(window) {
  timer_.setSingleShot(true);
  timer_.setInterval(kLiveCheckPauseMs);
  connect(&timer_, &QTimer::timeout, this, &LiveCheck::checkNow);
  pool_.setMaxThreadCount(1);
}

LiveCheck::~LiveCheck() {
  pool_.waitForDone();
}

void LiveCheck::watch(ModuleWindow* window) {
  connect(window->editor(), &QsciScintilla::textChanged, this, &LiveCheck::schedule);
  connect(window, &QObject::destroyed, this, &LiveCheck::schedule);
  schedule();
}

void LiveCheck::schedule() {
  if (enabled_) timer_.start();
}

void LiveCheck::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    timer_.stop();
    for (ModuleWindow* module : window_.moduleWindows()) module->editor()->setDiagnostics({});
  } else {
    schedule();
  }
}

void LiveCheck::refreshIndex() {
  QList<ModuleText> texts;
  for (const ProgramModule& module : ModulesToBuild(window_).modules)
    texts.append({module.name, module.window ? module.window->text() : module.fileText});
  index_ = ProgramIndex(texts);
}

namespace {

// The texts of the program, read on the user-interface thread.
struct Snapshot {
  TextModules modules;
  ProjectSettings settings;
  ProjectFile project;
  std::string projectFile;
};

}  // namespace

void LiveCheck::checkNow() {
  if (!enabled_) return;
  if (running_) {
    again_ = true;
    return;
  }
  timer_.stop();
  const ProgramModules program = ModulesToBuild(window_);
  QList<ModuleText> texts;
  auto snapshot = std::make_shared<Snapshot>();
  for (const ProgramModule& module : program.modules) {
    const QByteArray text = module.window ? module.window->text() : module.fileText;
    texts.append({module.name, text});
    snapshot->modules.add(module.name.toStdString(), text.toStdString());
  }
  index_ = ProgramIndex(texts);
  const OutputProperties& properties = window_.outputProperties();
  snapshot->settings.name = properties.name;
  snapshot->settings.comment = properties.comment;
  snapshot->settings.ti89 = properties.ti89;
  snapshot->settings.ti92p = properties.ti92p;
  snapshot->project = window_.project().contents;
  snapshot->projectFile = window_.projectFile().toStdString();
  running_ = true;
  again_ = false;
  pool_.start([this, snapshot] {
    auto log = std::make_shared<MemoryLog>();
    ProjectItems items;
    if (!snapshot->projectFile.empty()) {
      ImportResult imported = ImportProjectItems(snapshot->project, snapshot->projectFile);
      if (imported.ok()) items = std::move(imported.items);
    }
    CheckProgram(snapshot->modules, snapshot->settings, *log, items);
    auto messages = std::make_shared<std::vector<Message>>(std::move(log->messages));
    QMetaObject::invokeMethod(
        this, [this, messages] { finished(messages); }, Qt::QueuedConnection);
  });
}

void LiveCheck::finished(std::shared_ptr<std::vector<Message>> messages) {
  running_ = false;
  ++done_;
  if (enabled_) {
    const QList<QPair<QString, Diagnostic>> grouped = GroupMessages(*messages);
    for (ModuleWindow* module : window_.moduleWindows()) {
      const QString name = ModuleName(*module);
      QList<Diagnostic> own;
      for (const auto& [where, diagnostic] : grouped)
        if (where == name) own.append(diagnostic);
      module->editor()->setDiagnostics(own);
    }
  }
  if (again_) checkNow();
  emit checked();
}

}  // namespace zub::ide
