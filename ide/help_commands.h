// The Help commands: the language guide in the help window (Quick start
// opens it on its first steps, F1 on the section about the word at the
// caret), the list of keyboard shortcuts, the welcome dialog and the
// about box.
#pragma once

#include <QObject>
#include <QPointer>

#include "ide/browser_window.h"
#include "ide/help_window.h"
#include "ide/welcome_dialog.h"

namespace zub::ide {

class MainWindow;

class HelpCommands : public QObject {
  Q_OBJECT

 public:
  explicit HelpCommands(MainWindow& window);

  void quickStart();
  // F1: the guide's section about the word at the caret of the current
  // module window (a built-in, a keyword, a key name, a type); the first
  // steps when there is no such word.
  void contextHelp();
  // The guide on the section about `word`; false when it has none (the
  // help window then searches for the word).
  bool showHelpFor(const QString& word);
  // Every keyboard shortcut, in a dialog.
  void keyboardShortcuts();
  // Shown without blocking, at the top left corner of the main window.
  void welcome();
  void about();

  BrowserWindow* browser() const { return browser_; }
  HelpWindow* helpWindow() const { return help_; }
  WelcomeDialog* welcomeDialog() const { return welcome_; }
  void closeWindows();

 private:
  MainWindow& window_;
  HelpWindow* openHelp();

  QPointer<BrowserWindow> browser_;
  QPointer<HelpWindow> help_;
  QPointer<WelcomeDialog> welcome_;
};

}  // namespace zub::ide
