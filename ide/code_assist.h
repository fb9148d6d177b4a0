// Help while writing, in one module's editor: completion of keywords,
// built-ins, key names and the program's own names (as you type, after
// three letters, and on Ctrl+Space; after "record." its members), argument
// hints with the current argument marked, and hover help. Enter or Tab
// takes the word chosen in the list; once the typed word is complete the
// list closes, so that Enter ends the line.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "ide/program_index.h"

namespace zub::ide {

class SourceEditor;

// What the assistant needs of the program: the index of its names and the
// name by which it knows this editor's module.
struct AssistContext {
  const ProgramIndex* index = nullptr;
  QString module;
};

// Letters typed before the list opens by itself.
inline constexpr int kCompletionLetters = 3;

class CodeAssist : public QObject {
  Q_OBJECT

 public:
  CodeAssist(SourceEditor* editor, std::function<AssistContext()> context);

  // The words that may complete the text before the caret (sorted,
  // without regard to case); `prefix` receives the part already typed.
  QStringList completions(QString* prefix = nullptr) const;
  // Opens the list; `asked` (Ctrl+Space) opens it whatever was typed.
  void complete(bool asked);

  // The argument hint for the call the caret is in ("Locate x, y, text,
  // mode"), and which argument the caret is at (0 first); empty when the
  // caret is in no call.
  QString callHint(int* argument = nullptr, int* from = nullptr, int* to = nullptr) const;
  void updateCallTip();

  // What the mouse over `position` explains: a built-in's entry, a
  // keyword's, the declaration of a name of the program; empty otherwise.
  QString hoverText(long position) const;

 private:
  void charAdded(int ch);
  // The line's text up to the caret; nothing in a comment or a string.
  std::optional<QString> codeBeforeCaret() const;

  SourceEditor* editor_;
  std::function<AssistContext()> context_;
};

}  // namespace zub::ide
