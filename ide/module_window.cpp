#include "ide/module_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>

#include "ide/source_editor.h"
#include "ide/twips.h"

namespace zub::ide {

ModuleWindow::ModuleWindow(ModuleWindowShared& shared, QWidget* parent)
    : QMdiSubWindow(parent), shared_(shared), editor_(new SourceEditor(this)) {
  setObjectName("frmModule");
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(editor_);
  // The system menu's Close would take Ctrl+W from the File menu's Close
  // in every module window at once (an ambiguous shortcut): the File
  // menu's entry closes the current window.
  if (QMenu* menu = systemMenu())
    for (QAction* entry : menu->actions()) entry->setShortcuts({});
  connect(editor_, &QsciScintilla::modificationChanged, this,
          [this](bool modified) { setWindowModified(modified); });
  connect(editor_, &QsciScintilla::textChanged, this, &ModuleWindow::updateUndoRedo);
  connect(editor_, &QsciScintilla::cursorPositionChanged, this, &ModuleWindow::caretMoved);
  connect(editor_, &SourceEditor::editMenuRequested, this, [this](const QPoint& at) {
    if (shared_.editMenu) shared_.editMenu->popup(at);
  });
}

void ModuleWindow::setCaption(const QString& caption) {
  caption_ = caption;
  setWindowTitle(caption + QStringLiteral("[*]"));
}

bool ModuleWindow::isModified() const {
  return editor_->isModified();
}

void ModuleWindow::markUnmodified() {
  editor_->setModified(false);
  updateUndoRedo();
}

void ModuleWindow::markModified() {
  editor_->setModified(true);
  setWindowModified(true);
}

QByteArray ModuleWindow::text() const {
  return editor_->rawText();
}

int ModuleWindow::load(const QByteArray& text) {
  const int corrected = editor_->loadText(text);
  setWindowModified(editor_->isModified());
  updateUndoRedo();
  return corrected;
}

void ModuleWindow::saveCaret() {
  savedAnchor_ = editor_->SendScintilla(QsciScintilla::SCI_GETANCHOR);
  savedPosition_ = editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  savedFirstLine_ = editor_->firstVisibleLine();
}

void ModuleWindow::restoreCaret() {
  editor_->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(savedAnchor_), savedPosition_);
  editor_->setFirstVisibleLine(savedFirstLine_);
}

void ModuleWindow::refresh() {
  const auto [line, column] = editor_->caret();
  editor_->correctAllKeywords();
  editor_->recolourAll();
  if (!editor_->hasSelectedText()) editor_->setCursorPosition(line, column);
}

bool ModuleWindow::isCurrent() const {
  return mdiArea() && mdiArea()->currentSubWindow() == this;
}

void ModuleWindow::updateUndoRedo() {
  if (!isCurrent()) return;
  if (shared_.undo) shared_.undo->setEnabled(editor_->isUndoAvailable());
  if (shared_.redo) shared_.redo->setEnabled(editor_->isRedoAvailable());
}

void ModuleWindow::undo() {
  editor_->undo();
  updateUndoRedo();
}

void ModuleWindow::redo() {
  editor_->redo();
  updateUndoRedo();
}

void ModuleWindow::cut() {
  editor_->cut();
}
void ModuleWindow::copy() {
  editor_->copy();
}
void ModuleWindow::paste() {
  editor_->paste();
}

QSize ModuleWindow::sizeHint() const {
  return TwipsToPixels(shared_.rememberedSize.value_or(QSize(kModuleWidthTwips, kModuleHeightTwips)));
}

void ModuleWindow::closeEvent(QCloseEvent* event) {
  if (closeGuard && !closeGuard(*this)) {
    event->ignore();
    return;
  }
  refresh();
  if (isCurrent()) {
    if (shared_.undo) shared_.undo->setEnabled(false);
    if (shared_.redo) shared_.redo->setEnabled(false);
  }
  shared_.rememberedSize = PixelsToTwips(size());
  closed_ = true;
  QMdiSubWindow::closeEvent(event);
}

}  // namespace zub::ide
