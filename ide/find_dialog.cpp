/*
 * A modeless dialog that searches and replaces in one SourceEditor, set by start or setEditor,
 * using the editor's findFirst and findNext. One dialog serves both commands, and start shows the
 * replace controls only for Replace. Find Next and Find Previous wrap at the ends of the text.
 * Replace changes only a selection that matches the search text, then finds the next match.
 * Replace All works on the current editor, or on every editor openEditors returns when "In all
 * open modules" is checked, and makes each editor's replacements one undo step.
 */
#include "ide/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ide/source_editor.h"

namespace zub::ide {

FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent),
      find_(new QLineEdit(this)),
      replace_(new QLineEdit(this)),
      replaceLabel_(new QLabel(QStringLiteral("Replace with:"), this)),
      matchCase_(new QCheckBox(QStringLiteral("Match case"), this)),
      wholeWord_(new QCheckBox(QStringLiteral("Whole word"), this)),
      allModules_(new QCheckBox(QStringLiteral("In all open modules"), this)),
      replaceButton_(new QPushButton(QStringLiteral("Replace"), this)),
      replaceAllButton_(new QPushButton(QStringLiteral("Replace All"), this)),
      status_(new QLabel(this)) {
  setObjectName("dlgFind");
  // The dialog is modeless, so the user can keep editing, and it does not count as the active
  // modal widget that delays the reload question.
  setModal(false);
  find_->setObjectName("txtFind");
  replace_->setObjectName("txtReplace");
  auto* next = new QPushButton(QStringLiteral("Find Next"), this);
  next->setObjectName("cmdFindNext");
  // Enter in the dialog runs Find Next.
  next->setDefault(true);
  replaceButton_->setObjectName("cmdReplace");
  replaceAllButton_->setObjectName("cmdReplaceAll");
  auto* previous = new QPushButton(QStringLiteral("Find Previous"), this);
  previous->setObjectName("cmdFindPrevious");
  allModules_->setObjectName("chkAllModules");
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  connect(previous, &QPushButton::clicked, this, &FindDialog::findPrevious);

  connect(next, &QPushButton::clicked, this, &FindDialog::findNext);
  connect(replaceButton_, &QPushButton::clicked, this, &FindDialog::replaceFound);
  connect(replaceAllButton_, &QPushButton::clicked, this, &FindDialog::replaceAll);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  // A new text to look for starts the search from the caret again.
  connect(find_, &QLineEdit::textEdited, this, [this] { status_->clear(); });

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
  grid->addWidget(find_, 0, 1);
  grid->addWidget(next, 0, 2);
  grid->addWidget(replaceLabel_, 1, 0);
  grid->addWidget(replace_, 1, 1);
  grid->addWidget(replaceButton_, 1, 2);
  grid->addWidget(matchCase_, 2, 0);
  grid->addWidget(wholeWord_, 2, 1);
  grid->addWidget(replaceAllButton_, 2, 2);
  grid->addWidget(allModules_, 3, 0, 1, 2);
  grid->addWidget(previous, 3, 2);
  grid->addWidget(status_, 4, 0, 1, 2);
  grid->addWidget(close, 4, 2);
}

void FindDialog::start(SourceEditor* editor, bool replacing) {
  editor_ = editor;
  setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Search"));
  // "In all open modules" is shown only with the replace controls, because only Replace All reads
  // it.
  for (QWidget* widget : {static_cast<QWidget*>(replaceLabel_), static_cast<QWidget*>(replace_),
                          static_cast<QWidget*>(replaceButton_), static_cast<QWidget*>(replaceAllButton_),
                          static_cast<QWidget*>(allModules_)})
    widget->setVisible(replacing);
  // Only a selection within one line becomes the search text; a selection over several lines
  // leaves the previous text.
  if (editor && editor->hasSelectedText() && !editor->selectedText().contains('\n'))
    find_->setText(editor->selectedText());
  status_->clear();
  show();
  raise();
  activateWindow();
  find_->setFocus();
  // The whole text is selected, so typing replaces it.
  find_->selectAll();
}

// From the caret (past the selection) forward, or back from the
// selection's start, wrapping at the ends.
bool FindDialog::search(bool forward) {
  if (!editor_ || find_->text().isEmpty()) return false;
  // Searching backward from the selection's start keeps the match now selected from being found
  // again.
  if (!forward && editor_->hasSelectedText()) {
    int line = 0, index = 0, lineTo = 0, indexTo = 0;
    editor_->getSelection(&line, &index, &lineTo, &indexTo);
    editor_->setCursorPosition(line, index);
  }
  // The text is not a regular expression, and wrapping is on, so the search continues from the
  // other end of the text.
  const bool found = editor_->findFirst(find_->text(), false, matchCase_->isChecked(),
                                        wholeWord_->isChecked(), true, forward);
  status_->setText(found ? QString() : QStringLiteral("\"%1\" not found").arg(find_->text()));
  return found;
}

bool FindDialog::findNext() {
  return search(true);
}

bool FindDialog::findPrevious() {
  return search(false);
}

bool FindDialog::replaceFound() {
  if (!editor_ || find_->text().isEmpty()) return false;
  const Qt::CaseSensitivity cs = matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // A selection is replaced only if it equals the search text under the same case rule. Otherwise
  // the click just finds the next match, so the first click selects a match and the second one
  // replaces it.
  if (editor_->hasSelectedText() && editor_->selectedText().compare(find_->text(), cs) == 0)
    editor_->replaceSelectedText(replace_->text());
  return findNext();
}

int FindDialog::replaceAll() {
  if (!editor_ || find_->text().isEmpty()) return 0;
  QList<SourceEditor*> editors{editor_};
  if (allModules_->isChecked() && openEditors) editors = openEditors();
  int count = 0, modules = 0;
  for (SourceEditor* editor : editors) {
    int here = 0;
    // Grouped, so one Undo in each editor takes back all of that editor's replacements.
    editor->beginUndoAction();
    bool found = editor->findFirst(find_->text(), false, matchCase_->isChecked(), wholeWord_->isChecked(),
                                   false, true, 0, 0, true);
    while (found) {
      editor->replace(replace_->text());
      ++here;
      found = editor->findNext();
    }
    editor->endUndoAction();
    count += here;
    // Adding the bool counts only editors that had at least one replacement; for example, 5
    // replacements in 2 of 3 editors give "5 replaced in 2 modules".
    modules += here > 0;
  }
  status_->setText(allModules_->isChecked()
                       ? QStringLiteral("%1 replaced in %2 modules").arg(count).arg(modules)
                       : QStringLiteral("%1 replaced").arg(count));
  return count;
}

}  // namespace zub::ide
