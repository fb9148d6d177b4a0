// frmModule: the window of one module inside the main window. It holds the
// editor control and a little state about the module's file; the main
// window's commands read and write the files.
#pragma once

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <optional>

namespace zub::ide {

class SourceEditor;

// What all module windows share while the program runs.
struct ModuleWindowShared {
  int windowsCreated = 0;               // numbers the captions: Module1, Module2, ...
  std::optional<QSize> rememberedSize;  // twips: the last module window closed
  QPointer<QAction> undo;               // the main window's Undo and Redo, which the
  QPointer<QAction> redo;               // current module window keeps up to date
  QPointer<QMenu> editMenu;             // shown on the right mouse button
};

// The text of a module that was never saved.
inline constexpr char kDefaultModuleText[] =
    "\r\n\r\nprocedure main:\r\n\t'The startpoint of your program\r\n\t";

// A new module window gets the size of the last one closed, else this.
inline constexpr int kModuleWidthTwips = 9500;
inline constexpr int kModuleHeightTwips = 8000;

class ModuleWindow : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit ModuleWindow(ModuleWindowShared& shared, QWidget* parent = nullptr);

  SourceEditor* editor() const { return editor_; }

  // The file the text was opened from or last saved to; empty for a new module.
  QString fileName() const { return fileName_; }
  void setFileName(const QString& path) { fileName_ = path; }
  // True once the text belongs to a file (Open, Save, Save As); typing
  // does not clear it.
  bool saved() const { return saved_; }
  void setSaved(bool saved) { saved_ = saved; }
  int fileNumber() const { return 1; }
  // The file's bytes as this window last read or wrote them: a file that
  // holds anything else was changed by another program.
  QByteArray diskText() const { return diskText_; }
  void setDiskText(const QByteArray& bytes) { diskText_ = bytes; }
  // Marks the text as differing from its file (the file changed on disk
  // and the user kept the text of the window).
  void markModified();

  // The caption: "ModuleN", or the file's name without its folder. The
  // title bar adds "*" while the text differs from the file.
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

  // The text differs from what was last loaded or saved.
  bool isModified() const;
  // The text now matches its file.
  void markUnmodified();

  QByteArray text() const;
  // Puts `text` into the editor as a fresh start (nothing to undo) and
  // colours it; keywords in other capitals are corrected as an edit (the
  // text then counts as changed). Returns how many words were corrected.
  int load(const QByteArray& text);

  // The caret and selection are saved and put back around a compilation.
  void saveCaret();
  void restoreCaret();
  // Refresh: corrects the capitals of keywords and colours the text anew;
  // the caret, the selection and the undo history stay.
  void refresh();
  // Sets the main window's Undo and Redo from the editor, when this is the
  // current window.
  void updateUndoRedo();

  void undo();
  void redo();
  void cut();
  void copy();
  void paste();

  // Asked before the window closes; false keeps it open (the main window
  // asks about unsaved text here).
  std::function<bool(ModuleWindow&)> closeGuard;

  QSize sizeHint() const override;

  // True once the window has accepted to close (it is deleted soon after).
  bool isClosed() const { return closed_; }

 signals:
  void caretMoved(int line, int column);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool isCurrent() const;

  ModuleWindowShared& shared_;
  SourceEditor* editor_;
  QString fileName_;
  QByteArray diskText_;
  QString caption_;
  bool saved_ = false;
  bool closed_ = false;
  long savedAnchor_ = 0;
  long savedPosition_ = 0;
  int savedFirstLine_ = 0;
};

}  // namespace zub::ide
