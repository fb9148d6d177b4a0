// The Search and Replace dialog of the module windows: finds the next or
// the previous occurrence in the editor it was opened for (wrapping at the
// ends), replaces the found text, or replaces every occurrence as one edit
// (in every open module when asked).
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zub::ide {

class SourceEditor;

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent = nullptr);

  // Shows the dialog for `editor`, with the Replace row when `replacing`;
  // the editor's selected text, if any, is what it looks for.
  void start(SourceEditor* editor, bool replacing);

  // The editor searched from now on, the dialog staying as it is.
  void setEditor(SourceEditor* editor) { editor_ = editor; }
  bool findNext();
  bool findPrevious();
  bool replaceFound();
  // Every occurrence in the editor, or in every open module when "In all
  // open modules" is ticked; each editor's replacements are one edit.
  int replaceAll();

  // The editors of the open modules, for "In all open modules".
  std::function<QList<SourceEditor*>()> openEditors;
  QCheckBox* allModules() const { return allModules_; }

  QLineEdit* findText() const { return find_; }
  QLineEdit* replaceText() const { return replace_; }

 private:
  bool search(bool forward);

  QPointer<SourceEditor> editor_;
  QLineEdit* find_;
  QLineEdit* replace_;
  QLabel* replaceLabel_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QCheckBox* allModules_;
  QPushButton* replaceButton_;
  QPushButton* replaceAllButton_;
  QLabel* status_;
};

}  // namespace zub::ide
