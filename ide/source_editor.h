// The source-editor control of a module window: the text as the file's
// bytes (no encoding conversion: strings in programs are calculator
// characters), ZUB-Basic colouring, and keywords put in their capitals as
// they are typed, pasted or loaded.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QList>
#include <functional>

#include "ide/live_check.h"

namespace zub::ide {

class CodeAssist;
struct AssistContext;
class ZubLexer;

class SourceEditor : public QsciScintilla {
  Q_OBJECT

 public:
  explicit SourceEditor(QWidget* parent = nullptr);

  // The whole text, byte for byte.
  QByteArray rawText() const;
  // Replaces the text as the user's own edit (undoable).
  void setRawText(const QByteArray& text);
  // Replaces the text and starts a fresh history: nothing to undo and the
  // text counted as unmodified; typed line ends follow the text's own.
  // Keywords written in other capitals are then corrected as an edit of
  // its own (the text then counts as modified). Returns how many words
  // were corrected.
  int loadText(const QByteArray& text);

  // Puts every keyword outside comments and strings in its capitals;
  // returns how many words changed. Caret and selection stay.
  int correctAllKeywords();
  // Corrects the words typed or pasted since the last call, except a word
  // the caret is still in or at the end of (it may not be finished).
  void correctPendingKeywords();

  // Colours the whole text anew.
  void recolourAll();

  // Caret line and column, 0-based.
  QPair<int, int> caret() const;
  // Puts the caret at the start of a 1-based line and shows it.
  void goToLine(int line);

  // Completion, argument hints and hover help, with what `context` tells
  // of the program.
  void setAssistContext(std::function<AssistContext()> context);
  CodeAssist* assist() const { return assist_; }

  // The errors and warnings of the last check: a marker in the margin and
  // an underline under the line's text each; they replace those shown.
  void setDiagnostics(const QList<Diagnostic>& diagnostics);
  const QList<Diagnostic>& diagnostics() const { return diagnostics_; }
  // What the tool tip at (x, y) of the text area says: the messages of
  // that line, then what the word under the mouse is.
  QString toolTipAt(int x, int y) const;

 signals:
  // The right mouse button was pressed at `globalPos`.
  void editMenuRequested(const QPoint& globalPos);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void noteModification(int position, int type, int length);
  void scheduleCorrection();
  int correctRange(long from, long to, bool sparingCaretWord);

  ZubLexer* lexer_;
  CodeAssist* assist_ = nullptr;
  QList<Diagnostic> diagnostics_;
  bool correcting_ = false;
  bool loading_ = false;
  bool correctionQueued_ = false;
  long pendingFrom_ = -1;  // text inserted since the last correction
  long pendingTo_ = -1;
};

}  // namespace zub::ide
