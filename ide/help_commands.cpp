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
#include "ide/welcome_dialog.h"

namespace zub::ide {

HelpCommands::HelpCommands(MainWindow& window) : QObject(&window), window_(window) {
  connect(window.action("mnuQuickStart"), &QAction::triggered, this, &HelpCommands::quickStart);
  connect(window.action("mnuWelc"), &QAction::triggered, this, &HelpCommands::welcome);
  connect(window.action("mnuHelpAbout"), &QAction::triggered, this, &HelpCommands::about);
}

void HelpCommands::quickStart() {
  const QString guide = GuideFile();
  if (guide.isEmpty()) {
    QMessageBox::warning(&window_, QStringLiteral("Quick start"),
                         QStringLiteral("The quick-start page (docs/guide.md) is missing."));
    return;
  }
  if (!browser_) browser_ = new BrowserWindow(&window_);
  browser_->navigate(guide, QStringLiteral("First steps"));
  browser_->show();
  browser_->raise();
}

void HelpCommands::welcome() {
  if (!welcome_) {
    welcome_ = new WelcomeDialog(&window_);
    FileCommands& files = window_.fileCommands();
    connect(welcome_, &WelcomeDialog::seeSamples, this, [&files] { files.open(SamplesFolder()); });
    connect(welcome_, &WelcomeDialog::showQuickStart, this, &HelpCommands::quickStart);
    connect(welcome_, &WelcomeDialog::openExistingFile, this, [&files] { files.open(QDir::homePath()); });
    // Samples open as copies of the user's: the shipped ones stay as they are.
    connect(welcome_, &WelcomeDialog::openHelloWorld, this, [this] {
      if (OpenSampleCopy(window_, QStringLiteral("HelloWorld.zub")))
        if (ModuleWindow* hello = window_.currentModuleWindow())
          hello->setCaption(QStringLiteral("HelloWorld"));
    });
    connect(welcome_, &WelcomeDialog::sampleChosen, this,
            [this](const QString& path) { OpenSampleCopy(window_, path); });
    connect(welcome_, &WelcomeDialog::openEmptyProject, this, [&files] { files.newModule(); });
  }
  welcome_->show();
  welcome_->move(window_.mdiArea()->mapToGlobal(QPoint(0, 0)));
  welcome_->raise();
}

void HelpCommands::about() {
  AboutDialog dialog(&window_);
  dialog.exec();
}

void HelpCommands::closeWindows() {
  if (browser_) browser_->close();
  if (welcome_) welcome_->close();
}

}  // namespace zub::ide
