/*
 * Builds an index of the program's declarations by scanning each module line by line with
 * case-insensitive regular expressions, with no compilation. read adds routines, parameters,
 * Locals, Publics, types and their members to names_, and records in routines_ the lines each
 * routine spans. The queries call routineAt to find the routine around a line, then filter names
 * by owner and module. A Type header puts read into member mode until EndType.
 */
#include "ide/program_index.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace zub::ide {

namespace {

using Kind = IndexedName::Kind;
const auto kInsensitive = QRegularExpression::CaseInsensitiveOption;

// A line without its comment (from a quote outside a string literal).
QString Code(const QByteArray& raw) {
  QString line = QString::fromLatin1(raw);
  if (line.endsWith('\r')) line.chop(1);
  bool inString = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    // Each quote flips the state, so a doubled quote leaves it unchanged. In `s = "it's" ' note`,
    // the first apostrophe sits inside the string and stays, while the second one cuts the line.
    if (line[i] == '"') inString = !inString;
    if (line[i] == '\'' && !inString) return line.left(i).trimmed();
  }
  return line.trimmed();
}

// "a as Integer, b as String" -> the parameters, in order.
QList<QPair<QString, QString>> Parameters(const QString& list) {
  // Each comma-separated part must be exactly "name as type". A part like "x" or "a as Integer =
  // 1" is skipped and an empty part is dropped, so "a as Integer, , b" still yields a.
  static const QRegularExpression one(QStringLiteral("^\\s*(\\w+)\\s+as\\s+(\\w+)\\s*$"), kInsensitive);
  QList<QPair<QString, QString>> parameters;
  for (const QString& part : list.split(',', Qt::SkipEmptyParts)) {
    const auto match = one.match(part);
    if (match.hasMatch()) parameters.append({match.captured(1), match.captured(2)});
  }
  return parameters;
}

}  // namespace

ProgramIndex::ProgramIndex(const QList<ModuleText>& modules) {
  // Modules are read in the order given, and that order decides which of two same-named globals
  // find returns.
  for (const ModuleText& module : modules) read(module);
}

// Procedure NAME[:] | Procedure NAME(PARAMETERS)
// Function NAME(PARAMETERS) as TYPE
// Local NAME as TYPE [= VALUE] | Public NAME as TYPE [= VALUE]
// Type NAME ... MEMBER as TYPE ... EndType
void ProgramIndex::read(const ModuleText& module) {
  // The parentheses are optional, so "Procedure MAIN:" matches with an empty second capture.
  static const QRegularExpression procedure(QStringLiteral("^Procedure\\s+(\\w+)\\s*(?:\\((.*)\\))?"),
                                            kInsensitive);
  // The result type is optional, so a half-typed header is still indexed, with an empty type.
  static const QRegularExpression function(
      QStringLiteral("^Function\\s+(\\w+)\\s*\\((.*)\\)\\s*(?:as\\s+(\\w+))?"), kInsensitive);
  static const QRegularExpression variable(QStringLiteral("^(Local|Public)\\s+(\\w+)\\s+as\\s+(\\w+)"),
                                           kInsensitive);
  static const QRegularExpression type(QStringLiteral("^Type\\s+(\\w+)\\s*$"), kInsensitive);
  static const QRegularExpression endType(QStringLiteral("^EndType\\b"), kInsensitive);
  static const QRegularExpression member(QStringLiteral("^(\\w+)\\s+as\\s+(\\w+)"), kInsensitive);

  const QList<QByteArray> lines = module.text.split('\n');
  // Holds the latest routine header of this module and becomes the owner of later Locals and
  // parameters; a Local above every header gets an empty owner.
  QString routine;
  QString inType;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    const QString code = Code(lines[i]);
    if (code.isEmpty()) continue;
    // Inside a Type block only EndType and member lines count; any other line, even a routine
    // header, is skipped.
    if (!inType.isEmpty()) {
      if (endType.match(code).hasMatch()) {
        inType.clear();
      } else if (const auto m = member.match(code); m.hasMatch()) {
        names_.append({m.captured(1), Kind::Member, m.captured(2), {}, module.module, number, inType});
      }
      continue;
    }
    const auto p = procedure.match(code);
    const auto f = p.hasMatch() ? QRegularExpressionMatch() : function.match(code);
    if (p.hasMatch() || f.hasMatch()) {
      const auto& m = p.hasMatch() ? p : f;
      routine = m.captured(1);
      if (!routines_.isEmpty() && routines_.last().module == module.module)
        routines_.last().last = number - 1;
      routines_.append({routine, module.module, number, static_cast<int>(lines.size())});
      const QString arguments = m.captured(2).trimmed();
      names_.append({routine,
                     p.hasMatch() ? Kind::Procedure : Kind::Function,
                     p.hasMatch() ? QString() : f.captured(3),
                     arguments,
                     module.module,
                     number,
                     {}});
      // Parameters take the header's line and name the routine as their owner.
      for (const auto& [name, typeName] : Parameters(arguments))
        names_.append({name, Kind::Parameter, typeName, {}, module.module, number, routine});
      continue;
    }
    if (const auto m = variable.match(code); m.hasMatch()) {
      // A Local belongs to the current routine, and a Public belongs to no routine.
      const bool local = m.captured(1).compare(QStringLiteral("Local"), Qt::CaseInsensitive) == 0;
      names_.append({m.captured(2),
                     local ? Kind::Local : Kind::Public,
                     m.captured(3),
                     {},
                     module.module,
                     number,
                     local ? routine : QString()});
      continue;
    }
    if (const auto m = type.match(code); m.hasMatch()) {
      inType = m.captured(1);
      names_.append({inType, Kind::Type, {}, {}, module.module, number, {}});
    }
  }
}

QString ProgramIndex::routineAt(const QString& module, int line) const {
  // This is a linear scan where the first matching extent wins; lines above the module's first
  // header belong to no routine.
  for (const Extent& extent : routines_)
    if (extent.module == module && line >= extent.first && line <= extent.last) return extent.routine;
  return {};
}

QList<IndexedName> ProgramIndex::visibleAt(const QString& module, int line) const {
  const QString routine = routineAt(module, line);
  QList<IndexedName> visible;
  // Locals and parameters come first, and only inside a routine, matched on exact owner and
  // module. After them come the globals of every module; members are never listed here.
  for (const IndexedName& name : names_)
    if ((name.kind == Kind::Local || name.kind == Kind::Parameter) && !routine.isEmpty() &&
        name.owner == routine && name.module == module)
      visible.append(name);
  for (const IndexedName& name : names_)
    if (name.kind == Kind::Procedure || name.kind == Kind::Function || name.kind == Kind::Public ||
        name.kind == Kind::Type)
      visible.append(name);
  return visible;
}

const IndexedName* ProgramIndex::find(const QString& word, const QString& module, int line) const {
  const QString routine = routineAt(module, line);
  const IndexedName* global = nullptr;
  for (const IndexedName& name : names_) {
    if (name.name.compare(word, Qt::CaseInsensitive) != 0 || name.kind == Kind::Member) continue;
    if (name.kind == Kind::Local || name.kind == Kind::Parameter) {
      // A Local or parameter of the surrounding routine returns at once, even when a same-named
      // global came first. For example, with Public count in one module and Local count in Main,
      // count means the Local inside Main and the Public anywhere else.
      if (name.owner == routine && name.module == module && !routine.isEmpty()) return &name;
    } else if (!global) {
      global = &name;
    }
  }
  return global;
}

QList<IndexedName> ProgramIndex::membersOf(const QString& record, const QString& module, int line) const {
  // The name resolves through find and its declared type is matched case-insensitively against the
  // owners of members; an unknown name gives an empty list.
  const IndexedName* variable = find(record, module, line);
  QList<IndexedName> members;
  if (!variable) return members;
  for (const IndexedName& name : names_)
    if (name.kind == Kind::Member && name.owner.compare(variable->type, Qt::CaseInsensitive) == 0)
      members.append(name);
  return members;
}

QString Describe(const IndexedName& name) {
  const QString where = QStringLiteral("(%1, line %2)").arg(QFileInfo(name.module).fileName()).arg(name.line);
  switch (name.kind) {
    case Kind::Procedure:
      // A Procedure without arguments shows no parentheses, while a Function always shows them.
      return QStringLiteral("Procedure %1%2 %3")
          .arg(name.name, name.arguments.isEmpty() ? QString() : "(" + name.arguments + ")", where);
    case Kind::Function:
      return QStringLiteral("Function %1(%2) as %3 %4").arg(name.name, name.arguments, name.type, where);
    case Kind::Public:
      return QStringLiteral("Public %1 as %2 %3").arg(name.name, name.type, where);
    case Kind::Local:
      return QStringLiteral("Local %1 as %2, in %3 %4").arg(name.name, name.type, name.owner, where);
    case Kind::Parameter:
      return QStringLiteral("%1 as %2, a parameter of %3 %4").arg(name.name, name.type, name.owner, where);
    case Kind::Type:
      return QStringLiteral("Type %1 %2").arg(name.name, where);
    case Kind::Member:
      return QStringLiteral("%1 as %2, a member of %3 %4").arg(name.name, name.type, name.owner, where);
  }
  return {};
}

}  // namespace zub::ide
