// The menus and the toolbar as the tables give them, and the dialogs:
// Output Properties, About, Welcome and the quick-start page.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>

#include "ide/app_paths.h"
#include "ide/browser_window.h"
#include "ide/help_commands.h"
#include "ide/help_window.h"
#include "ide/tests/ide_test_support.h"
#include "ide/welcome_dialog.h"
#include "zub_version.h"

namespace zub::ide::test {

namespace {

// "name caption" for each entry of a menu, "-" for separators.
QStringList Entries(QMenu* menu) {
  QStringList entries;
  for (QAction* action : menu->actions())
    entries.append(action->isSeparator() ? action->objectName() + " -"
                                         : action->objectName() + " " + action->text());
  return entries;
}

template <class Widget>
Widget* Child(QWidget* parent, const char* name) {
  auto* child = parent->findChild<Widget*>(name);
  if (!child) qWarning("no %s", name);
  return child;
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  void menus() {
    Ide ide;
    QStringList bar;
    for (QAction* action : ide.window().menuBar()->actions())
      bar.append(action->menu()->objectName() + " " + action->text());
    QCOMPARE(bar, QStringList({"mnuFile &File", "mnuEdit &Edit", "mnuView &View", "mnuBuild Build",
                               "mnuDebug &Debug", "mnuTools &Tools", "mnuWindow &Window", "mnuHelp &Help"}));
    // The debugger's commands, then its panels.
    QCOMPARE(Entries(ide.window().findChild<QMenu*>("mnuDebug")).mid(0, 9),
             QStringList({"mnuDebugToggleBreakpoint Toggle &Breakpoint", " -", "mnuRun Run",
                          "mnuDebugStepOver Step &Over", "mnuDebugStepInto Step &Into",
                          "mnuDebugStepOut Step O&ut", "mnuDebugRunToCursor Run to &Cursor",
                          "mnuDebugStop &Stop Debugging", " -"}));
    QCOMPARE(
        Entries(ide.window().menu("mnuEdit")).mid(0, 9),
        QStringList({"mnuUndo &Undo", "mnuRedo Redo", "mnuEditBar0 -", "mnuEditCut Cu&t", "mnuEditCopy &Copy",
                     "mnuEditPaste &Paste", "mnusepar -", "mnu_search Search", "mnu_replace Replace"}));
    QCOMPARE(Entries(ide.window().menu("mnuBuild")),
             QStringList({"mnuProp Output Properties", "mnuCompile Compile", "mnuRun Run",
                          "mnuBuildBarSend -", "mnuSend Send to Calculator", "mnuSendRun Send and Run"}));
    QCOMPARE(Entries(ide.window().findChild<QMenu*>("mnuTools")),
             QStringList({"mnuLinkSettings &Link Settings...", "mnuCalcScreen Calculator &Screen"}));
    QCOMPARE(Entries(ide.window().menu("mnuWindow")).mid(0, 4),
             QStringList({"mnuWindowCascade &Cascade", "mnuWindowTileHorizontal Tile &Horizontal",
                          "mnuWindowTileVertical Tile &Vertical", "mnuWindowArrangeIcons &Arrange Icons"}));
    const QStringList file = Entries(ide.window().menu("mnuFile"));
    QCOMPARE(file.mid(0, 6),
             QStringList({"mnuFileNew &New Module", "mnuFileOpen &Open...", "mnuFileClose &Close",
                          "mnuFileBar0 -", "mnuFileSave &Save", "mnuFileSaveAs Save File &As..."}));
    QCOMPARE(file.last(), QString("mnuFileExit E&xit"));
    const QStringList view = Entries(ide.window().menu("mnuView"));
    QCOMPARE(view.mid(0, 4), QStringList({"mnuViewToolbar &Toolbar", "mnuViewStatusBar Status &Bar",
                                          "mnuViewBar0 -", "mnuViewRefresh &Refresh"}));
    const QStringList help = Entries(ide.window().menu("mnuHelp"));
    QCOMPARE(help, QStringList({"mnuQuickStart Quick start", "mnuHelpContext Help on the &Word at the Caret",
                                "mnuHelpShortcuts &Keyboard Shortcuts", "mnuHelpBar0 -",
                                "mnuWelc Welcome window", "mnuHelpAbout &About "}));
    QCOMPARE(ide.window().action("mnuRun")->shortcut(), QKeySequence("F5"));
    QVERIFY(ide.window().action("mnuRun")->isEnabled());
  }

  void shortcuts() {
    Ide ide;
    const std::pair<const char*, const char*> keys[] = {
        {"mnuFileNew", "Ctrl+N"},   {"mnuFileOpen", "Ctrl+O"}, {"mnuFileSave", "Ctrl+S"},
        {"mnuFileClose", "Ctrl+W"}, {"mnuUndo", "Ctrl+Z"},     {"mnuRedo", "Ctrl+Y"},
        {"mnuEditCut", "Ctrl+X"},   {"mnuEditCopy", "Ctrl+C"}, {"mnuEditPaste", "Ctrl+V"},
        {"mnu_search", "Ctrl+F"},   {"mnu_replace", "Ctrl+H"}, {"mnuCompile", "F7"},
    };
    for (const auto& [name, key] : keys) QCOMPARE(ide.window().action(name)->shortcut(), QKeySequence(key));
    // The keys work: F7 compiles.
    QTest::keyClick(&ide.window(), Qt::Key_F7);
    QVERIFY(ide.window().findChild<QWidget*>("frmDebug")->isVisible());
  }

  // The toolbar's buttons in order, named by their keys, with their tips.
  void toolbar() {
    Ide ide;
    QToolBar* bar = ide.window().toolBar();
    QCOMPARE(bar->objectName(), QString("ToolBar1"));
    QStringList buttons;
    for (QAction* action : bar->actions())
      buttons.append(
          action->isSeparator() ? "-" : bar->widgetForAction(action)->objectName() + " " + action->toolTip());
    QCOMPARE(buttons,
             QStringList({"New New", "Open Open", "Save Save", "-", "Cut Cut", "Copy Copy", "Paste Paste",
                          "find Search", "-", "Undo Undo", "Redo Redo", "-", "Build Compile", "Run Run"}));
    QCOMPARE(bar->actions()[12], ide.window().action("mnuCompile"));
  }

  void toolbarAndStatusBarShownOrHidden() {
    Ide ide;
    QAction* toolbar = ide.window().action("mnuViewToolbar");
    QVERIFY(toolbar->isChecked());
    toolbar->trigger();
    QVERIFY(!toolbar->isChecked());
    QVERIFY(!ide.window().toolBar()->isVisible());
    QAction* status = ide.window().action("mnuViewStatusBar");
    status->trigger();
    QVERIFY(!status->isChecked());
    QVERIFY(!ide.window().findChild<QWidget*>("sbStatusBar")->isVisible());
  }

  // The values the dialog shows are kept however it closes, here by its
  // close box; an invalid name is refused with a message.
  void outputProperties() {
    Ide ide;
    bool checked = false;
    WhenModal([&checked](QWidget* dialog) {
      checked = dialog->objectName() == "frmProperties" && dialog->windowTitle() == "Output properties" &&
                Child<QLineEdit>(dialog, "Text1")->text() == "myprojct" &&
                Child<QCheckBox>(dialog, "Check1")->isChecked() &&
                Child<QCheckBox>(dialog, "Check1")->text() == "TI89" &&
                Child<QCheckBox>(dialog, "Check2")->isChecked() &&
                Child<QCheckBox>(dialog, "Check2")->text() == "TI92+";
      Child<QLineEdit>(dialog, "Text1")->setText("game");
      Child<QCheckBox>(dialog, "Check2")->setChecked(false);
      dialog->close();
    });
    ide.window().action("mnuProp")->trigger();
    QVERIFY(checked);
    QCOMPARE(ide.window().outputProperties().name, std::string("game"));
    QVERIFY(ide.window().outputProperties().ti89);
    QVERIFY(!ide.window().outputProperties().ti92p);

    QString message;
    bool stayedOpen = false;
    WhenModal([&](QWidget* dialog) {
      Child<QLineEdit>(dialog, "Text1")->setText("9lives");
      AnswerMessageBox(QMessageBox::Ok, &message);
      Child<QPushButton>(dialog, "Command1")->click();
      stayedOpen = dialog->isVisible();
      Child<QLineEdit>(dialog, "Text1")->setText("lives9");
      Child<QPushButton>(dialog, "Command1")->click();
    });
    ide.window().action("mnuProp")->trigger();
    QVERIFY(stayedOpen);
    QVERIFY2(message.startsWith("Invalid on-calculator name \"9lives\""), qPrintable(message));
    QCOMPARE(ide.window().outputProperties().name, std::string("lives9"));

    // No calculator at all would build nothing: refused the same way.
    message.clear();
    stayedOpen = false;
    WhenModal([&](QWidget* dialog) {
      Child<QCheckBox>(dialog, "Check1")->setChecked(false);
      Child<QCheckBox>(dialog, "Check2")->setChecked(false);
      AnswerMessageBox(QMessageBox::Ok, &message);
      Child<QPushButton>(dialog, "Command1")->click();
      stayedOpen = dialog->isVisible();
      Child<QCheckBox>(dialog, "Check2")->setChecked(true);
      Child<QPushButton>(dialog, "Command1")->click();
    });
    ide.window().action("mnuProp")->trigger();
    QVERIFY(stayedOpen);
    QVERIFY2(message.startsWith("No target: choose the TI-89, the TI-92 Plus or both"), qPrintable(message));
    QVERIFY(!ide.window().outputProperties().ti89);
    QVERIFY(ide.window().outputProperties().ti92p);
  }

  void about() {
    Ide ide;
    QString title, version, product;
    WhenModal([&](QWidget* dialog) {
      title = dialog->windowTitle();
      version = Child<QLabel>(dialog, "lblVersion")->text();
      product = Child<QLabel>(dialog, "lblTitle")->text();
      // A click on the product name closes the box.
      QTest::mouseClick(Child<QLabel>(dialog, "lblTitle"), Qt::LeftButton);
    });
    ide.window().action("mnuHelpAbout")->trigger();
    QCOMPARE(title, QString("About..."));
    QCOMPARE(product, QString("ZUB-Basic Compiler"));
    QCOMPARE(version, QString("Version ") + ZUB_VERSION);
  }

  // The welcome dialog does not block, sits at the top left corner, and
  // each button starts its way in.
  void welcome() {
    Ide ide;
    MainWindow& main = ide.window();
    main.action("mnuWelc")->trigger();
    WelcomeDialog* welcome = main.helpCommands().welcomeDialog();
    QVERIFY(welcome && welcome->isVisible());
    QVERIFY(!welcome->isModal());
    QCOMPARE(welcome->pos(), main.mdiArea()->mapToGlobal(QPoint(0, 0)));
    QStringList texts;
    for (QLabel* label : welcome->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) texts.append(label->text());
    QCOMPARE(texts.mid(0, 3), QStringList({"ZUB-Basic Compiler",
                                 "Basic compiler for Texas Instruments' (R) 89,92+ and V200 calculators",
                                 "Please select an action:"}));
    QStringList buttons;
    for (QPushButton* button : welcome->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
      buttons.append(button->objectName() + " " + button->text());
    QCOMPARE(buttons, QStringList({"Command1 See samples", "Command2 Frequently asked questions",
                                   "Command3 Open an existing file", "Command4 Open a Hello world project",
                                   "Command5 Open an empty project"}));

    // The sample opens as a copy in the user's folder (the samples stay as
    // shipped).
    WhenModal([&ide](QWidget* dialog) {
      Child<QLineEdit>(dialog, "txtFolder")->setText(ide.path("mine"));
      Child<QPushButton>(dialog, "cmdCopy")->click();
    });
    Child<QPushButton>(welcome, "Command4")->click();
    QVERIFY(!welcome->isVisible());
    ModuleWindow* hello = main.currentModuleWindow();
    QVERIFY(hello);
    QCOMPARE(hello->caption(), QString("HelloWorld"));
    QCOMPARE(hello->fileName(), ide.path("mine/HelloWorld.zub"));
    QCOMPARE(hello->text(), ReadBytes(SamplesFolder() + "/HelloWorld.zub"));

    main.action("mnuWelc")->trigger();
    Child<QPushButton>(welcome, "Command5")->click();
    QCOMPARE(main.moduleWindows().size(), 2);
    QCOMPARE(main.currentModuleWindow()->caption(), QString("Module2"));

    // See samples: the Open dialog, in the samples folder.
    FileDialogSeen seen;
    AnswerFileDialog(SamplesFolder() + "/GuessNumber.zub", &seen);
    main.action("mnuWelc")->trigger();
    Child<QPushButton>(welcome, "Command1")->click();
    QCOMPARE(seen.title, QString("Open"));
    QCOMPARE(main.currentModuleWindow()->caption(), QString("GuessNumber.zub"));
  }

  // Quick start shows the language guide, opened on its first steps.
  void quickStart() {
    Ide ide;
    ide.window().action("mnuQuickStart")->trigger();
    HelpWindow* help = ide.window().helpCommands().helpWindow();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->objectName(), QString("frmHelp"));
    QTextBrowser* view = help->view();
    QVERIFY(view->toPlainText().contains("ZUB-Basic guide"));
    QCOMPARE(view->textCursor().block().text(), QString("First steps"));
    QVERIFY(view->textCursor().block().blockFormat().headingLevel() > 0);
    // The guide's link to its section on the desktop environment leads there.
    emit view->anchorClicked(QUrl("#in-the-desktop-environment"));
    QCOMPARE(view->textCursor().block().text(), QString("In the desktop environment"));
  }
};

ZUB_IDE_TEST(DialogsTest, "dialogs")

}  // namespace zub::ide::test

#include "dialogs_test.moc"
