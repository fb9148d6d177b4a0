#include "ide/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <algorithm>

#include "ide/build_commands.h"
#include "ide/code_assist.h"
#include "ide/debug_controller.h"
#include "ide/edit_commands.h"
#include "ide/editor_modules.h"
#include "ide/file_commands.h"
#include "ide/help_commands.h"
#include "ide/ide_settings.h"
#include "ide/line_tokens.h"
#include "ide/live_check.h"
#include "ide/main_menus.h"
#include "ide/output_window.h"
#include "ide/send_commands.h"
#include "ide/project_commands.h"
#include "ide/project_panel.h"
#include "ide/source_editor.h"
#include "ide/twips.h"
#include "ide/view_commands.h"
#include "ide/window_commands.h"
#include "ide/window_placement.h"
#include "ide/writing_commands.h"

namespace zub::ide {

namespace {

// Enabled only while a module window is the current window.
const char* const kModuleCommands[] = {"mnuEditCut", "mnuEditCopy", "mnuEditPaste",
                                       "mnu_search", "mnu_replace", "mnuFileSaveAs"};

}  // namespace

MainWindow::MainWindow(QSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      settings_(settings),
      mdi_(new QMdiArea(this)),
      menus_(new MainMenus(*this)),
      output_(new OutputWindow(this)),
      projectPanel_(new ProjectPanel(this)),
      caretLabel_(new QLabel(this)) {
  setObjectName("frmMain");
  setWindowTitle(QStringLiteral("ZUB-Basic Compiler"));
  mdi_->setObjectName("mdiArea");
  setCentralWidget(mdi_);
  addDockWidget(Qt::BottomDockWidgetArea, output_);
  output_->hide();
  addDockWidget(Qt::LeftDockWidgetArea, projectPanel_);
  projectPanel_->hide();
  caretLabel_->setObjectName("lblCaret");
  statusBar()->setObjectName("sbStatusBar");
  statusBar()->addPermanentWidget(caretLabel_);

  shared_.undo = action("mnuUndo");
  shared_.redo = action("mnuRedo");
  shared_.editMenu = menu("mnuEdit");

  files_ = new FileCommands(*this);
  edit_ = new EditCommands(*this);
  view_ = new ViewCommands(*this);
  build_ = new BuildCommands(*this);
  windows_ = new WindowCommands(*this);
  help_ = new HelpCommands(*this);
  projects_ = new ProjectCommands(*this);
  live_ = new LiveCheck(*this);
  writing_ = new WritingCommands(*this);
  send_ = new SendCommands(*this);
  debug_ = new DebugController(*this);
  connect(projectPanel_, &ProjectPanel::moduleChosen, this, [this](const QString& path) {
    if (ModuleWindow* window = files_->openFile(path)) activate(window);
  });

  connect(mdi_, &QMdiArea::subWindowActivated, this, &MainWindow::currentWindowChanged);
  currentWindowChanged();
  restorePlacement();
}

// The module windows go first, while everything they reach is still there.
MainWindow::~MainWindow() {
  delete live_;  // waits for a check that runs
  live_ = nullptr;
  disconnect(mdi_, nullptr, this, nullptr);
  qDeleteAll(mdi_->subWindowList());
  delete menus_;
}

QAction* MainWindow::action(const QString& name) const {
  return menus_->action(name);
}
QMenu* MainWindow::menu(const QString& name) const {
  return menus_->menu(name);
}
QToolBar* MainWindow::toolBar() const {
  return menus_->toolBar();
}

QList<ModuleWindow*> MainWindow::moduleWindows() const {
  QList<ModuleWindow*> windows;
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (auto* window = qobject_cast<ModuleWindow*>(sub); window && !window->isClosed())
      windows.append(window);
  return windows;
}

// The current sub-window stays current while another top-level window
// (a dialog) is active.
ModuleWindow* MainWindow::currentModuleWindow() const {
  auto* window = qobject_cast<ModuleWindow*>(mdi_->currentSubWindow());
  return window && !window->isClosed() ? window : nullptr;
}

ModuleWindow* MainWindow::findModuleWindow(const QString& module) const {
  const QList<ModuleWindow*> windows = moduleWindows();
  for (ModuleWindow* window : windows)
    if (!window->fileName().isEmpty() && QFileInfo(window->fileName()) == QFileInfo(module)) return window;
  for (ModuleWindow* window : windows)
    if (ModuleName(*window) == module) return window;
  return nullptr;
}

void MainWindow::activate(ModuleWindow* window) {
  if (!window) return;
  if (window->isMinimized()) window->showNormal();
  mdi_->setActiveSubWindow(window);
  window->editor()->setFocus();
}

ModuleWindow* MainWindow::createModuleWindow() {
  const bool first = moduleWindows().isEmpty();
  auto* window = new ModuleWindow(shared_);
  window->closeGuard = [this](ModuleWindow& closing) { return files_->confirmClose(closing); };
  connect(window, &ModuleWindow::caretMoved, this, [this, window](int line, int column) {
    if (window == currentModuleWindow())
      caretLabel_->setText(QStringLiteral("Line %1, Col %2").arg(line + 1).arg(column + 1));
  });
  mdi_->addSubWindow(window);
  live_->watch(window);
  window->editor()->setAssistContext([this, window] {
    return AssistContext{&live_->index(), ModuleName(*window)};
  });
  // The remembered size, as far as the main window has room for it.
  QSize size = window->sizeHint();
  const QSize room = mdi_->viewport()->size();
  if (room.width() > 100 && room.height() > 100) size = size.boundedTo(room);
  window->resize(size);
  window->setCaption(QStringLiteral("Module%1").arg(++shared_.windowsCreated));
  if (first) {
    // Written with the capitals the compiler wants: it compiles as the
    // program's main procedure.
    window->load(QByteArray::fromStdString(CorrectKeywordCapitals(kDefaultModuleText)));
    // The caret starts on the indented empty line at the end.
    window->editor()->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
  } else {
    window->load(QByteArray());
  }
  window->show();
  keepInside(window);
  activate(window);
  return window;
}

// A module window placed partly outside the area is moved back into it.
void MainWindow::keepInside(QMdiSubWindow* window) const {
  const QRect room = mdi_->viewport()->rect();
  if (room.width() <= 100 || room.height() <= 100) return;
  QRect frame = window->geometry();
  if (frame.right() > room.right()) frame.moveRight(room.right());
  if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
  frame.moveTopLeft(QPoint(std::max(frame.left(), 0), std::max(frame.top(), 0)));
  window->setGeometry(frame);
}

void MainWindow::currentWindowChanged() {
  ModuleWindow* current = currentModuleWindow();
  for (const char* name : kModuleCommands) action(name)->setEnabled(current != nullptr);
  if (current) {
    current->updateUndoRedo();
    const auto [line, column] = current->editor()->caret();
    caretLabel_->setText(QStringLiteral("Line %1, Col %2").arg(line + 1).arg(column + 1));
  } else {
    action("mnuUndo")->setEnabled(false);
    action("mnuRedo")->setEnabled(false);
    caretLabel_->clear();
  }
}

void MainWindow::setProject(const IdeProject& project) {
  project_ = project;
  live_->schedule();
  projectPanel_->showProject(project_);
  projectPanel_->setVisible(!project_.file.isEmpty());
  showProjectTitle();
}

void MainWindow::changeProject(const ProjectFile& contents) {
  project_.contents = contents;
  live_->schedule();
  projectPanel_->showProject(project_);
  projectChanged();
}

void MainWindow::projectChanged() {
  if (project_.file.isEmpty()) return;
  project_.changed = true;
  showProjectTitle();
}

// The title names the project file, with "*" while it has changes to save.
void MainWindow::showProjectTitle() {
  setWindowTitle(project_.file.isEmpty() ? QStringLiteral("ZUB-Basic Compiler")
                                         : QStringLiteral("ZUB-Basic Compiler - %1%2")
                                               .arg(QFileInfo(project_.file).fileName(),
                                                    project_.changed ? QStringLiteral(" *") : QString()));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  menus_->fitToolBar(width());
}

void MainWindow::showStatus(const QString& message) {
  statusBar()->showMessage(message, 10000);
}

// Without stored settings the window takes most of the screen: the classic
// 6500 twips square fits the screens of long ago only.
void MainWindow::restorePlacement() {
  MainPlacement defaults;
  if (const QScreen* screen = this->screen()) {
    const QRect first = FirstStartGeometry(screen->availableGeometry());
    defaults = {PixelsToTwips(first.x()), PixelsToTwips(first.y()), PixelsToTwips(first.width()),
                PixelsToTwips(first.height())};
  }
  const MainPlacement placement = ReadMainPlacement(settings_, defaults);
  move(TwipsToPixels(placement.left), TwipsToPixels(placement.top));
  resize(TwipsToPixels(placement.width), TwipsToPixels(placement.height));
}

void MainWindow::savePlacement() {
  if (!isMinimized())
    WriteMainPlacement(
        settings_, {PixelsToTwips(x()), PixelsToTwips(y()), PixelsToTwips(width()), PixelsToTwips(height())});
  WriteFirstStart(settings_);
  settings_.sync();
}

// Exit: every module window closes first, each asking about unsaved text;
// a Cancel keeps the program running.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!projects_->confirmClose()) {
    event->ignore();
    return;
  }
  for (ModuleWindow* window : moduleWindows()) {
    if (!window->close()) {
      event->ignore();
      return;
    }
  }
  savePlacement();
  help_->closeWindows();
  edit_->closeWindows();
  event->accept();
}

}  // namespace zub::ide
