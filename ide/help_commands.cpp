/*
 * Connects the main window's Help menu actions, looked up by object name, to these slots. The help
 * window and the welcome dialog are created on first use and held in QPointer members, so a window
 * that has been destroyed is created again the next time it is needed. openHelp() is the single
 * way in to the guide for quickStart, showHelpFor and contextHelp, and it returns null when the
 * guide cannot be loaded. closeWindows() closes only the windows that currently exist.
 */
#include "ide/help_commands.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMessageBox>

#include "ide/about_dialog.h"
#include "ide/app_paths.h"
#include "ide/browser_window.h"
#include "ide/file_commands.h"
#include "ide/main_window.h"
#include "ide/module_window.h"
#include "ide/sample_gallery.h"
#include "ide/shortcuts_dialog.h"
#include "ide/source_editor.h"
#include "ide/welcome_dialog.h"
#include "ide/window_placement.h"

namespace zub::ide {

// Each action must exist in the main window under these names, because the lookups are used
// without checks.
HelpCommands::HelpCommands(MainWindow& window) : QObject(&window), window_(window) {
  connect(window.action("mnuQuickStart"), &QAction::triggered, this, &HelpCommands::quickStart);
  connect(window.action("mnuHelpContext"), &QAction::triggered, this, &HelpCommands::contextHelp);
  connect(window.action("mnuHelpShortcuts"), &QAction::triggered, this, &HelpCommands::keyboardShortcuts);
  connect(window.action("mnuWelc"), &QAction::triggered, this, &HelpCommands::welcome);
  connect(window.action("mnuHelpAbout"), &QAction::triggered, this, &HelpCommands::about);
}

HelpWindow* HelpCommands::openHelp() {
  // If the guide's path is empty or it fails to load, the new window is deleted and a warning is
  // shown. help_ stays null, so the next call tries again.
  if (!help_) {
    const QString guide = GuideFile();
    auto* help = new HelpWindow(&window_);
    if (guide.isEmpty() || !help->load(guide)) {
      delete help;
      QMessageBox::warning(&window_, QStringLiteral("Quick start"),
                           QStringLiteral("The quick-start page (docs/guide.md) is missing."));
      return nullptr;
    }
    help_ = help;
    // Placed beside the main window only when first created; later calls just bring the existing
    // window forward wherever it is.
    ShowBeside(help_, &window_);
  }
  help_->show();
  help_->raise();
  help_->activateWindow();
  return help_;
}

void HelpCommands::quickStart() {
  if (HelpWindow* help = openHelp()) help->showSection(QStringLiteral("First steps"));
}

bool HelpCommands::showHelpFor(const QString& word) {
  HelpWindow* help = openHelp();
  // False either when there is no help window or when the guide has no section for the word.
  return help && help->showEntry(word);
}

void HelpCommands::contextHelp() {
  QString word;
  // With no current module window, or no word at the caret, word stays empty and F1 falls back to
  // the first steps.
  if (ModuleWindow* module = window_.currentModuleWindow()) {
    const auto [line, column] = module->editor()->caret();
    word = module->editor()->wordAtLineIndex(line, column);
  }
  if (word.isEmpty())
    quickStart();
  else
    showHelpFor(word);
}

void HelpCommands::keyboardShortcuts() {
  // The editor's keys are the same in every window: a fresh editor has them.
  SourceEditor editor;
  // Lists every QAction found among the main window's children together with the editor's standard
  // commands, in a modal dialog.
  ShortcutsDialog dialog(ShortcutRows(window_.findChildren<QAction*>(), editor.standardCommands()), &window_);
  dialog.exec();
}

void HelpCommands::welcome() {
  // The signals are connected only when the dialog is created, so showing it again adds no
  // duplicate connections.
  if (!welcome_) {
    welcome_ = new WelcomeDialog(&window_);
    FileCommands& files = window_.fileCommands();
    connect(welcome_, &WelcomeDialog::seeSamples, this, [&files] { files.open(SamplesFolder()); });
    connect(welcome_, &WelcomeDialog::showQuickStart, this, &HelpCommands::quickStart);
    connect(welcome_, &WelcomeDialog::openExistingFile, this, [&files] { files.open(QDir::homePath()); });
    // Samples open as copies of the user's: the shipped ones stay as they are.
    connect(welcome_, &WelcomeDialog::openHelloWorld, this, [this] {
      // The caption is set only if the copy opened and a module window is then current.
      if (OpenSampleCopy(window_, QStringLiteral("HelloWorld.zub")))
        if (ModuleWindow* hello = window_.currentModuleWindow())
          hello->setCaption(QStringLiteral("HelloWorld"));
    });
    connect(welcome_, &WelcomeDialog::sampleChosen, this,
            [this](const QString& path) { OpenSampleCopy(window_, path); });
    connect(welcome_, &WelcomeDialog::openEmptyProject, this, [&files] { files.newModule(); });
  }
  welcome_->show();
  // Moved after show(), to the top-left of the MDI area mapped to screen coordinates, because the
  // dialog is a separate window.
  welcome_->move(window_.mdiArea()->mapToGlobal(QPoint(0, 0)));
  welcome_->raise();
}

void HelpCommands::about() {
  AboutDialog dialog(&window_);
  dialog.exec();
}

// The QPointer members are null for windows that were never opened or have been destroyed, and
// those are skipped.
void HelpCommands::closeWindows() {
  if (browser_) browser_->close();
  if (help_) help_->close();
  if (welcome_) welcome_->close();
}

}  // namespace zub::ide
