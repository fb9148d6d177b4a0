// What the editor knows of the program's own names, read from the module
// texts as they stand (no compilation, so it works on unfinished text):
// routines with their arguments, Publics, user types with their members,
// and each routine's parameters and Locals. Completion, argument hints,
// hover and F1 use it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zub::ide {

struct IndexedName {
  enum class Kind { Procedure, Function, Public, Local, Parameter, Type, Member };
  QString name;
  Kind kind = Kind::Public;
  QString type;       // declared type; a function's result
  QString arguments;  // routines: "n as Integer, s as String"
  QString module;     // the module (as messages name it)
  int line = 0;       // 1-based line of the declaration
  QString owner;      // Locals and parameters: their routine; members: their type
};

struct ModuleText {
  QString module;
  QByteArray text;
};

class ProgramIndex {
 public:
  ProgramIndex() = default;
  explicit ProgramIndex(const QList<ModuleText>& modules);

  const QList<IndexedName>& names() const { return names_; }
  // The routine whose body holds 1-based `line` of `module`; empty when none.
  QString routineAt(const QString& module, int line) const;
  // The names usable at that place: the routine's parameters and Locals,
  // then the routines, Publics and types of the program.
  QList<IndexedName> visibleAt(const QString& module, int line) const;
  // The declaration `word` means at that place (a Local before a Public);
  // null when the program declares no such name.
  const IndexedName* find(const QString& word, const QString& module, int line) const;
  // The members of the type of the variable `record` seen at that place.
  QList<IndexedName> membersOf(const QString& record, const QString& module, int line) const;

 private:
  void read(const ModuleText& module);

  QList<IndexedName> names_;
  struct Extent {
    QString routine;
    QString module;
    int first = 0;  // header line
    int last = 0;   // last line of the body
  };
  QList<Extent> routines_;
};

// "IndexedName" as a line of help: "Local count as Integer (main.zub, line 3)".
QString Describe(const IndexedName& name);

}  // namespace zub::ide
