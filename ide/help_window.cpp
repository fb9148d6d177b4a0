/*
 * Shows the guide's Markdown in a QTextBrowser next to a contents tree built from its heading
 * blocks. sections_ records, for each heading in document order, its text, level, block number and
 * tree item; tree items carry their section index in Qt::UserRole and their level in Qt::UserRole
 * + 1. history_ is a list of section indices with place_ as the current position: go() moves the
 * view and records the visit, and back() and forward() walk the list without changing it. The
 * search box filters the tree to the sections whose own text holds every typed word. load() must
 * succeed before any section can be shown.
 */
#include "ide/help_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ide/app_icons.h"
#include "ide/help_topics.h"

namespace zub::ide {

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new QTextBrowser(this)),
      contents_(new QTreeWidget(this)),
      search_(new QLineEdit(this)) {
  setObjectName("frmHelp");
  setWindowTitle(QStringLiteral("ZUB-Basic Help"));
  // This window is left out of Qt's quit-when-the-last-window-closes rule, so it does not count as
  // an open window for quitting.
  setAttribute(Qt::WA_QuitOnClose, false);

  auto* tools = new QToolBar(this);
  tools->setObjectName("tlbHelp");
  tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  back_ = tools->addAction(AppIcon("go-previous"), QStringLiteral("Back"), this, &HelpWindow::back);
  back_->setObjectName("mnuHelpBack");
  back_->setShortcut(QKeySequence::Back);
  forward_ = tools->addAction(AppIcon("go-next"), QStringLiteral("Forward"), this, &HelpWindow::forward);
  forward_->setObjectName("mnuHelpForward");
  forward_->setShortcut(QKeySequence::Forward);
  home_ = tools->addAction(AppIcon("go-home"), QStringLiteral("First steps"), this,
                           [this] { showSection(QStringLiteral("First steps")); });
  home_->setObjectName("mnuHelpHome");

  search_->setObjectName("txtHelpSearch");
  search_->setPlaceholderText(QStringLiteral("Search the guide"));
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { search(text); });
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    // Enter: the next place that holds the text.
    const QString text = search_->text().trimmed();
    // Searches on from the current cursor; when nothing is found, it restarts once from the top,
    // so repeated Enter presses wrap around the guide.
    if (text.isEmpty() || view_->find(text)) return;
    view_->moveCursor(QTextCursor::Start);
    view_->find(text);
  });

  contents_->setObjectName("tvwContents");
  contents_->setHeaderHidden(true);
  connect(contents_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // The stored section index is range-checked before use, since an item's data could be missing
    // (giving 0) or stale.
    const int section = item ? item->data(0, Qt::UserRole).toInt() : -1;
    if (section >= 0 && section < sections_.size()) go(section, true);
  });
  // Forwarding a click to itemActivated makes a single click navigate, not only a double click or
  // Enter.
  connect(contents_, &QTreeWidget::itemClicked, contents_, &QTreeWidget::itemActivated);

  view_->setObjectName("brwHelp");
  // Links are not opened by the browser itself; follow() handles each one instead.
  view_->setOpenLinks(false);
  connect(view_, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(search_);
  leftLayout->addWidget(contents_);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(left);
  splitter->addWidget(view_);
  splitter->setStretchFactor(1, 3);
  splitter->setSizes({260, 640});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tools);
  layout->addWidget(splitter);
  resize(940, 680);
  updateHistory();
}

bool HelpWindow::load(const QString& guideFile) {
  QFile file(guideFile);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The base URL is the guide file itself, which follow() compares against to tell links into the
  // guide from outside links.
  view_->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(guideFile).absoluteFilePath()));
  view_->setMarkdown(QString::fromUtf8(file.readAll()));
  buildContents();
  // The history is cleared because section indices from the previous document would now point at
  // other headings.
  history_.clear();
  place_ = -1;
  updateHistory();
  return true;
}

// The tree follows the heading levels: "##" under "#", "###" under "##".
void HelpWindow::buildContents() {
  sections_.clear();
  contents_->clear();
  QList<QTreeWidgetItem*> parents;  // the latest item of each level above
  for (QTextBlock block = view_->document()->begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level <= 0) continue;
    // Pops every open item whose level is at least the new one. For levels 1, 2, 3 and then 2, the
    // second level-2 heading pops the 3 and the first 2 and becomes a child of the 1.
    while (!parents.isEmpty() && parents.last()->data(0, Qt::UserRole + 1).toInt() >= level)
      parents.removeLast();
    auto* item = parents.isEmpty() ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.last());
    item->setText(0, block.text().trimmed());
    item->setData(0, Qt::UserRole, static_cast<int>(sections_.size()));
    item->setData(0, Qt::UserRole + 1, level);
    sections_.append({block.text().trimmed(), level, block.blockNumber(), item});
    parents.append(item);
  }
  contents_->expandToDepth(0);
}

QStringList HelpWindow::headings() const {
  QStringList headings;
  for (const Section& section : sections_) headings.append(section.heading);
  return headings;
}

QString HelpWindow::currentHeading() const {
  // value() yields a default for an out-of-range index, so -1 or a stale place gives an empty
  // heading rather than a crash.
  return place_ >= 0 ? sections_.value(history_.value(place_)).heading : QString();
}

void HelpWindow::go(int section, bool remember) {
  // section must be a valid index, because operator[] is used without a check.
  const Section& target = sections_[section];
  const QTextBlock block = view_->document()->findBlockByNumber(target.block);
  // The heading at the top of the view rather than merely in it.
  view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
  view_->setTextCursor(QTextCursor(block));
  view_->ensureCursorVisible();
  contents_->setCurrentItem(target.item);
  if (remember) {
    // Any forward entries are cut off, and a visit to the section already last in the list is not
    // appended twice.
    history_ = history_.mid(0, place_ + 1);
    if (history_.isEmpty() || history_.last() != section) history_.append(section);
    place_ = static_cast<int>(history_.size()) - 1;
  }
  updateHistory();
}

bool HelpWindow::showSection(const QString& heading) {
  for (qsizetype i = 0; i < sections_.size(); ++i)
    if (sections_[i].heading == heading || HeadingAnchor(sections_[i].heading) == heading) {
      go(static_cast<int>(i), true);
      return true;
    }
  return false;
}

bool HelpWindow::showEntry(const QString& word) {
  const QString heading = HelpTopicFor(word, headings());
  if (!heading.isEmpty() && showSection(heading)) {
    // The word marked where the section first names it.
    QTextCursor found = view_->document()->find(word, view_->textCursor(), QTextDocument::FindWholeWords);
    // The word is marked only when its first later occurrence lies inside the shown section;
    // otherwise the view stays on the heading.
    if (!found.isNull() && sectionOfBlock(found.blockNumber()) == history_.value(place_)) {
      view_->setTextCursor(found);
      view_->ensureCursorVisible();
    }
    return true;
  }
  // Setting the text fires textChanged, which runs search() and filters the tree on the word.
  search_->setText(word);
  return false;
}

int HelpWindow::sectionOfBlock(int block) const {
  int section = -1;
  // Sections are in block order, so the last one starting at or before the block contains it. The
  // result is -1 for text above the first heading.
  for (qsizetype i = 0; i < sections_.size() && sections_[i].block <= block; ++i)
    section = static_cast<int>(i);
  return section;
}

// A section's own text: from its heading to the next heading.
QString HelpWindow::sectionText(int section) const {
  // Ends at the next heading of any level, so a parent section's own text excludes its
  // subsections.
  const int end =
      section + 1 < sections_.size() ? sections_[section + 1].block : view_->document()->blockCount();
  QString text;
  for (QTextBlock block = view_->document()->findBlockByNumber(sections_[section].block);
       block.isValid() && block.blockNumber() < end; block = block.next())
    text += block.text() + '\n';
  return text;
}

int HelpWindow::search(const QString& text) {
  const QStringList words = text.simplified().split(' ', Qt::SkipEmptyParts);
  // When there are words, every item is hidden first; the matches below show themselves again.
  for (const Section& section : sections_) section.item->setHidden(!words.isEmpty());
  int found = 0;
  int first = -1;
  for (qsizetype i = 0; i < sections_.size(); ++i) {
    if (words.isEmpty()) break;
    const QString own = sectionText(static_cast<int>(i));
    bool all = true;
    // Each word must occur somewhere in the section's own text, in any case and in any order; the
    // words need not be adjacent.
    for (const QString& word : words) all = all && own.contains(word, Qt::CaseInsensitive);
    if (!all) continue;
    ++found;
    if (first < 0) first = static_cast<int>(i);
    // A found section shows with the sections above it.
    for (QTreeWidgetItem* item = sections_[i].item; item; item = item->parent()) {
      item->setHidden(false);
      item->setExpanded(true);
    }
  }
  if (words.isEmpty()) {
    // An empty search restores the default tree: every item is already visible, and only the top
    // level is expanded.
    contents_->collapseAll();
    contents_->expandToDepth(0);
  } else if (first >= 0) {
    contents_->setCurrentItem(sections_[first].item);
    // The first place in that section, marked.
    QTextCursor found = view_->document()->find(
        words.first(), view_->document()->findBlockByNumber(sections_[first].block).position());
    if (!found.isNull()) {
      view_->setTextCursor(found);
      view_->ensureCursorVisible();
    }
  }
  return found;
}

void HelpWindow::back() {
  if (place_ <= 0) return;
  --place_;
  // remember is false, so moving through the history does not rewrite it.
  go(history_[place_], false);
}

void HelpWindow::forward() {
  if (place_ + 1 >= history_.size()) return;
  ++place_;
  go(history_[place_], false);
}

void HelpWindow::updateHistory() {
  back_->setEnabled(place_ > 0);
  forward_->setEnabled(place_ + 1 < history_.size());
}

// "#anchor" and "guide.md#anchor" lead to a section; other addresses go
// to the desktop's browser.
void HelpWindow::follow(const QUrl& link) {
  const QUrl base = view_->document()->baseUrl();
  // A bare "#anchor" resolves to the guide file plus the fragment, so both link forms pass the
  // comparison below.
  const QUrl target = base.resolved(link);
  if (target.isLocalFile() && target.adjusted(QUrl::RemoveFragment) == base.adjusted(QUrl::RemoveFragment)) {
    showSection(target.fragment());
    return;
  }
  QDesktopServices::openUrl(target);
}

}  // namespace zub::ide
