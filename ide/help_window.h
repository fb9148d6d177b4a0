// frmHelp: the language guide as help. Its contents (a tree of the guide's
// headings) and a search box on the left, the text on the right, with
// Back, Forward and Contents; links between sections work, web addresses
// open in the desktop's browser.
#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

namespace zub::ide {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Reads the guide (a Markdown file); false when it cannot be read.
  bool load(const QString& guideFile);

  // Shows the section with that heading (or anchor); false when there is none.
  bool showSection(const QString& heading);
  // Shows the section about a word of a program (F1); false, showing the
  // search for the word instead, when no section is about it.
  bool showEntry(const QString& word);
  // Lists the sections whose text holds every word of `text` (the
  // contents tree shows them alone; an empty text shows every section)
  // and marks the first place found.
  int search(const QString& text);

  void back();
  void forward();

  // The guide's headings, in order.
  QStringList headings() const;
  // The heading of the section shown.
  QString currentHeading() const;
  QTextBrowser* view() const { return view_; }
  QTreeWidget* contents() const { return contents_; }
  QLineEdit* searchBox() const { return search_; }
  QAction* backAction() const { return back_; }
  QAction* forwardAction() const { return forward_; }

 private:
  struct Section {
    QString heading;
    int level;
    int block;  // the heading's block in the document
    QTreeWidgetItem* item;
  };

  void buildContents();
  void go(int section, bool remember);
  void follow(const QUrl& link);
  void updateHistory();
  int sectionOfBlock(int block) const;
  QString sectionText(int section) const;

  QTextBrowser* view_;
  QTreeWidget* contents_;
  QLineEdit* search_;
  QAction* back_;
  QAction* forward_;
  QAction* home_;
  QList<Section> sections_;
  QList<int> history_;  // sections shown, oldest first
  int place_ = -1;      // the entry of history_ shown
};

}  // namespace zub::ide
