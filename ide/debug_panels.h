// The debugger's dock panels: Variables (the selected frame's parameters
// and Locals, and the Publics; records expand into their members; a value
// that changed since the last stop is marked; an Integer, Long or String
// can be edited), Call Stack (a double click selects a frame) and
// Breakpoints (enable, disable, delete). They show a DebugSnapshot, taken
// while the program is paused; the debug controller fills them.
#pragma once

#include <QDockWidget>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "sim/debugger.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zub::ide {

// What the panels show of a paused program.
struct DebugSnapshot {
  struct Frame {
    QString text;    // "Ratio (calc.zub:7)"
    QString module;  // as the map names it
    int line = 0;
    QString routine;
    std::vector<sim::DebugValue> params;
    std::vector<sim::DebugValue> locals;
  };
  std::vector<Frame> frames;  // innermost first
  std::vector<sim::DebugValue> globals;
  QString stop;  // how it came to pause: "Breakpoint 1", "Step", ...
};

// A breakpoint as the panel lists it.
struct BreakpointRow {
  QString module;  // the file (or the module's caption)
  int line = 0;    // 1-based
  bool enabled = true;
};

class VariablesPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit VariablesPanel(QWidget* parent = nullptr);
  // Shows the frame's values and the Publics; values that differ from the
  // last ones shown for the same routine are marked.
  void show(const DebugSnapshot& snapshot, std::size_t frame);
  // A new stop: the values shown so far are what the next ones are
  // compared with.
  void newStop();
  void clear();
  // The run no longer matches the text: the note and its Restart button.
  void setOutOfDate(bool outOfDate);
  QTreeWidget* tree() const { return tree_; }
  QPushButton* restartButton() const { return restart_; }
  // Whether a shown item was marked as changed.
  static bool isChanged(const QTreeWidgetItem* item);

 signals:
  // The user typed a new value.
  void valueEdited(const QString& name, const QString& text);
  void restartRequested();

 private:
  void addValues(QTreeWidgetItem* parent, const std::vector<sim::DebugValue>& values, const QString& scope);
  void addValue(QTreeWidgetItem* parent, const sim::DebugValue& value, const QString& scope);

  QTreeWidget* tree_;
  QLabel* outOfDate_;
  QPushButton* restart_;
  bool filling_ = false;
  std::map<QString, QString> previous_, shown_;  // scope/name -> text
};

class CallStackPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit CallStackPanel(QWidget* parent = nullptr);
  void show(const DebugSnapshot& snapshot, std::size_t selected);
  void clear();
  QTreeWidget* tree() const { return tree_; }

 signals:
  void frameChosen(int frame);

 private:
  QTreeWidget* tree_;
};

class BreakpointsPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit BreakpointsPanel(QWidget* parent = nullptr);
  void show(const std::vector<BreakpointRow>& rows);
  QTreeWidget* tree() const { return tree_; }
  QPushButton* deleteButton() const { return delete_; }

 signals:
  void enabledChanged(int row, bool enabled);
  void deleteRequested(int row);
  void rowChosen(int row);

 private:
  QTreeWidget* tree_;
  QPushButton* delete_;
  bool filling_ = false;
};

}  // namespace zub::ide
