#include "ide/main_menus.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "ide/app_icons.h"

namespace zub::ide {

namespace {

// A menu entry; a caption "-" is a separator line.
struct Entry {
  const char* name;
  const char* caption;
  const char* shortcut = "";
  const char* icon = "";  // freedesktop icon name, shown where the desktop has it
};

struct Menu {
  const char* name;
  const char* caption;
  std::initializer_list<Entry> entries;
};

// The three recent-file entries have no caption until a file is opened.
const Menu kMenus[] = {
    {"mnuFile",
     "&File",
     {
         {"mnuFileNew", "&New Module", "Ctrl+N", "document-new"},
         {"mnuFileOpen", "&Open...", "Ctrl+O", "document-open"},
         {"mnuFileClose", "&Close", "Ctrl+W", "window-close"},
         {"mnuFileBar0", "-"},
         {"mnuFileSave", "&Save", "Ctrl+S", "document-save"},
         {"mnuFileSaveAs", "Save File &As...", "Ctrl+Shift+S", "document-save-as"},
         {"mnuFileBar2", "-"},
         {"mnuFileNewProject", "New Pro&ject...", "Ctrl+Shift+N"},
         {"mnuFileOpenProject", "Open &Project...", "Ctrl+Shift+O"},
         {"mnuFileOpenPicture", "Open P&icture..."},
         {"mnuFileSaveProject", "Save P&roject"},
         {"mnuFileBar1", "-"},
         {"mnuFileMRU1", ""},
         {"mnuFileMRU2", ""},
         {"mnuFileMRU3", ""},
         {"mnuFileBar3", "-"},
         {"mnuFileExit", "E&xit", "Ctrl+Q", "application-exit"},
     }},
    {"mnuEdit",
     "&Edit",
     {
         {"mnuUndo", "&Undo", "Ctrl+Z", "edit-undo"},
         {"mnuRedo", "Redo", "Ctrl+Y", "edit-redo"},
         {"mnuEditBar0", "-"},
         {"mnuEditCut", "Cu&t", "Ctrl+X", "edit-cut"},
         {"mnuEditCopy", "&Copy", "Ctrl+C", "edit-copy"},
         {"mnuEditPaste", "&Paste", "Ctrl+V", "edit-paste"},
         {"mnusepar", "-"},
         {"mnu_search", "Search", "Ctrl+F", "edit-find"},
         {"mnu_replace", "Replace", "Ctrl+H", "edit-find-replace"},
         {"mnuEditFindNext", "Find &Next", "F3"},
         {"mnuEditFindPrevious", "Find Pre&vious", "Shift+F3"},
         {"mnuEditBar1", "-"},
         {"mnuEditGoToLine", "&Go to Line...", "Ctrl+G"},
         {"mnuEditSelectAll", "Select &All", "Ctrl+A"},
         {"mnuEditComplete", "Complete &Word", "Ctrl+Space"},
     }},
    {"mnuView",
     "&View",
     {
         {"mnuViewToolbar", "&Toolbar"},
         {"mnuViewStatusBar", "Status &Bar"},
         {"mnuViewBar0", "-"},
         {"mnuViewRefresh", "&Refresh", "", "view-refresh"},
         {"mnuViewBar1", "-"},
         {"mnuViewOutput", "&Output Window"},
         {"mnuViewProject", "&Project Panel"},
         {"mnuViewBar2", "-"},
         {"mnuViewZoomIn", "Zoom &In", "Ctrl++", "zoom-in"},
         {"mnuViewZoomOut", "Zoom O&ut", "Ctrl+-", "zoom-out"},
         {"mnuViewZoomReset", "&Normal Size", "Ctrl+0"},
         {"mnuViewLiveErrors", "&Errors as You Type"},
     }},
    {"mnuBuild",
     "Build",
     {
         {"mnuProp", "Output Properties"},
         {"mnuCompile", "Compile", "F7", "run-build"},
         {"mnuRun", "Run", "F5", "media-playback-start"},
     }},
    {"mnuWindow",
     "&Window",
     {
         {"mnuWindowCascade", "&Cascade"},
         {"mnuWindowTileHorizontal", "Tile &Horizontal"},
         {"mnuWindowTileVertical", "Tile &Vertical"},
         {"mnuWindowArrangeIcons", "&Arrange Icons"},
         {"mnuWindowCloseAll", "C&lose All"},
         {"mnuWindowBar0", "-"},
     }},
    {"mnuHelp",
     "&Help",
     {
         {"mnuQuickStart", "Quick start", "", "help-contents"},
         {"mnuHelpContext", "Help on the &Word at the Caret", "F1"},
         {"mnuHelpShortcuts", "&Keyboard Shortcuts"},
         {"mnuHelpBar0", "-"},
         {"mnuWelc", "Welcome window"},
         {"mnuHelpAbout", "&About "},
     }},
};

// Toolbar ToolBar1: the button's key (its objectName), its tool tip and
// the command it gives; an empty key is a separator.
struct Button {
  const char* key;
  const char* toolTip;
  const char* action;
};

const Button kButtons[] = {
    {"New", "New", "mnuFileNew"},
    {"Open", "Open", "mnuFileOpen"},
    {"Save", "Save", "mnuFileSave"},
    {"", "", ""},
    {"Cut", "Cut", "mnuEditCut"},
    {"Copy", "Copy", "mnuEditCopy"},
    {"Paste", "Paste", "mnuEditPaste"},
    {"find", "Search", "mnu_search"},
    {"", "", ""},
    {"Undo", "Undo", "mnuUndo"},
    {"Redo", "Redo", "mnuRedo"},
    {"", "", ""},
    {"Build", "Compile", "mnuCompile"},
    {"Run", "Run", "mnuRun"},
};

}  // namespace

MainMenus::MainMenus(QMainWindow& window) {
  for (const Menu& table : kMenus) {
    QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(table.caption));
    menu->setObjectName(table.name);
    menus_.insert(table.name, menu);
    for (const Entry& entry : table.entries) {
      QAction* action = nullptr;
      if (QString::fromLatin1(entry.caption) == "-") {
        // A separator line, drawn without text in every style.
        action = menu->addSeparator();
      } else {
        action = new QAction(QString::fromLatin1(entry.caption), &window);
        if (*entry.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        if (*entry.icon) action->setIcon(AppIcon(QString::fromLatin1(entry.icon)));
        menu->addAction(action);
      }
      action->setObjectName(entry.name);
      actions_.insert(entry.name, action);
    }
  }

  toolBar_ = window.addToolBar(QStringLiteral("Toolbar"));
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toolBar_->setMovable(false);
  for (const Button& button : kButtons) {
    if (!*button.key) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* action = actions_.value(button.action);
    action->setIconText(QString::fromLatin1(button.toolTip));
    action->setToolTip(QString::fromLatin1(button.toolTip));
    toolBar_->addAction(action);
    toolBar_->widgetForAction(action)->setObjectName(button.key);
  }
  // The width the buttons take with their texts beside the icons.
  textWidth_ = toolBar_->sizeHint().width();
}

void MainMenus::fitToolBar(int width) {
  if (!toolBar_) return;
  toolBar_->setToolButtonStyle(width >= textWidth_ ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

QAction* MainMenus::action(const QString& name) const {
  QAction* action = actions_.value(name);
  Q_ASSERT_X(action, "MainMenus::action", qPrintable(name));
  return action;
}

QMenu* MainMenus::menu(const QString& name) const {
  return menus_.value(name);
}

}  // namespace zub::ide
