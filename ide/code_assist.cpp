#include "ide/code_assist.h"

#include <Qsci/qsciscintilla.h>

#include <QRegularExpression>

#include "ide/keyword_groups.h"
#include "ide/source_editor.h"
#include "library/builtin_catalogue.h"
#include "statements/key_table.h"

namespace zub::ide {

namespace {

bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == '_';
}

QString FromView(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The words of the language: statement words, types and operators (the
// built-ins and key names come from their own tables).
QStringList LanguageWords() {
  QStringList words;
  for (std::string_view word : StatementWords()) words.append(FromView(word));
  for (std::string_view word : BuiltinWords()) {
    const QString text = FromView(word);
    if (!FindBuiltin(word) && !text.startsWith(QStringLiteral("KEY"))) words.append(text);
  }
  for (const BuiltinEntry& entry : BuiltinCatalogue())
    if (!entry.forCompilerOnly) words.append(FromView(entry.name));
  for (const KeyPosition& key : KeyTable()) words.append(FromView(key.name));
  words.removeDuplicates();
  return words;
}

// The text from `start` to `end` (QScintilla's bytes() adds a zero byte).
QString TextRange(const SourceEditor* editor, long start, long end) {
  QByteArray bytes = editor->bytes(static_cast<int>(start), static_cast<int>(end));
  bytes.truncate(std::max(0l, end - start));
  return QString::fromLatin1(bytes);
}

void SortWords(QStringList& words) {
  words.removeDuplicates();
  std::sort(words.begin(), words.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// The arguments of a routine of the program as a hint shows them.
QString ArgumentNames(const QString& arguments) {
  QStringList names;
  for (const QString& part : arguments.split(',', Qt::SkipEmptyParts))
    names.append(part.trimmed().section(' ', 0, 0));
  return names.join(QStringLiteral(", "));
}

}  // namespace

CodeAssist::CodeAssist(SourceEditor* editor, std::function<AssistContext()> context)
    : QObject(editor), editor_(editor), context_(std::move(context)) {
  editor_->SendScintilla(QsciScintilla::SCI_AUTOCSETIGNORECASE, 1ul);
  editor_->SendScintilla(QsciScintilla::SCI_AUTOCSETORDER,
                         static_cast<unsigned long>(QsciScintilla::SC_ORDER_PERFORMSORT));
  editor_->SendScintilla(QsciScintilla::SCI_AUTOCSETMAXHEIGHT, 10ul);
  editor_->SendScintilla(QsciScintilla::SCI_AUTOCSETAUTOHIDE, 1ul);
  connect(editor_, &QsciScintillaBase::SCN_CHARADDED, this, &CodeAssist::charAdded);
}

std::optional<QString> CodeAssist::codeBeforeCaret() const {
  int line = 0, column = 0;
  editor_->getCursorPosition(&line, &column);
  const long start =
      editor_->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  const long caret = editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  const QString text = TextRange(editor_, start, caret);
  bool inString = false;
  for (const QChar c : text) {
    if (c == '"') inString = !inString;
    if (c == '\'' && !inString) return std::nullopt;
  }
  if (inString) return std::nullopt;
  return text;
}

QStringList CodeAssist::completions(QString* prefix) const {
  const std::optional<QString> code = codeBeforeCaret();
  if (!code) return {};
  const QString& before = *code;
  qsizetype start = before.size();
  while (start > 0 && IsWordChar(before[start - 1])) --start;
  const QString typed = before.mid(start);
  if (prefix) *prefix = typed;

  const AssistContext context = context_ ? context_() : AssistContext();
  const int line = editor_->caret().first + 1;
  QStringList words;
  // After "record.": the members of its type, and nothing else.
  if (start > 0 && before[start - 1] == '.') {
    qsizetype recordStart = start - 1;
    while (recordStart > 0 && IsWordChar(before[recordStart - 1])) --recordStart;
    const QString record = before.mid(recordStart, start - 1 - recordStart);
    if (context.index)
      for (const IndexedName& member : context.index->membersOf(record, context.module, line))
        if (member.name.startsWith(typed, Qt::CaseInsensitive)) words.append(member.name);
    SortWords(words);
    return words;
  }
  static const QStringList language = LanguageWords();
  for (const QString& word : language)
    if (word.startsWith(typed, Qt::CaseInsensitive)) words.append(word);
  if (context.index)
    for (const IndexedName& name : context.index->visibleAt(context.module, line))
      if (name.name.startsWith(typed, Qt::CaseInsensitive)) words.append(name.name);
  SortWords(words);
  return words;
}

void CodeAssist::complete(bool asked) {
  QString prefix;
  const QStringList words = completions(&prefix);
  if (words.isEmpty()) return;
  if (!asked && words.contains(prefix, Qt::CaseInsensitive)) return;
  const QByteArray list = words.join(' ').toLatin1();
  editor_->SendScintilla(QsciScintilla::SCI_AUTOCSHOW, static_cast<unsigned long>(prefix.size()),
                         list.constData());
}

void CodeAssist::charAdded(int ch) {
  const QChar c(ch);
  if (c == '(' || c == ',' || c == ' ' || c == ')') updateCallTip();
  if (editor_->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE)) {
    // A word typed out in full needs no list: Enter then ends the line.
    QString prefix;
    const QStringList words = completions(&prefix);
    if (!prefix.isEmpty() && words.contains(prefix, Qt::CaseInsensitive))
      editor_->SendScintilla(QsciScintilla::SCI_AUTOCCANCEL);
    return;
  }
  if (c == '.') {
    complete(false);
    return;
  }
  if (!IsWordChar(c)) return;
  const QString before = codeBeforeCaret().value_or(QString());
  qsizetype start = before.size();
  while (start > 0 && IsWordChar(before[start - 1])) --start;
  const qsizetype typed = before.size() - start;
  // A number is no name.
  if (typed >= kCompletionLetters && !before[start].isDigit()) complete(false);
}

// The call the caret is in: the innermost open parenthesis after a name
// (a function), else a statement that starts with a procedure's name.
QString CodeAssist::callHint(int* argument, int* from, int* to) const {
  const QString before = codeBeforeCaret().value_or(QString());
  if (before.isEmpty()) return {};
  QString name;
  qsizetype argumentsStart = -1;
  int depth = 0;
  bool inString = false;
  for (qsizetype i = before.size() - 1; i >= 0 && argumentsStart < 0; --i) {
    const QChar c = before[i];
    if (c == '"') inString = !inString;
    if (inString) continue;
    if (c == ')') ++depth;
    if (c == '(') {
      if (depth > 0) {
        --depth;
        continue;
      }
      qsizetype end = i;
      while (end > 0 && before[end - 1] == ' ') --end;
      qsizetype start = end;
      while (start > 0 && IsWordChar(before[start - 1])) --start;
      if (start < end) {
        name = before.mid(start, end - start);
        argumentsStart = i + 1;
      }
    }
  }
  if (argumentsStart < 0) {
    static const QRegularExpression statement(QStringLiteral("^\\s*(\\w+)\\s+"));
    const auto match = statement.match(before);
    if (!match.hasMatch()) return {};
    name = match.captured(1);
    argumentsStart = match.capturedEnd(0);
  }

  QString signature;
  QStringList names;
  if (const BuiltinEntry* entry = FindBuiltin(name.toStdString())) {
    if (entry->arguments.empty()) return {};
    signature = QString::fromStdString(CallSignature(*entry));
    for (const BuiltinArgument& a : ArgumentsOf(*entry)) names.append(QString::fromStdString(a.name));
  } else {
    const AssistContext context = context_ ? context_() : AssistContext();
    const IndexedName* routine =
        context.index ? context.index->find(name, context.module, editor_->caret().first + 1) : nullptr;
    if (!routine ||
        (routine->kind != IndexedName::Kind::Procedure && routine->kind != IndexedName::Kind::Function) ||
        routine->arguments.isEmpty())
      return {};
    const QString list = ArgumentNames(routine->arguments);
    names = list.split(QStringLiteral(", "));
    signature = routine->kind == IndexedName::Kind::Function
                    ? QStringLiteral("%1(%2) as %3").arg(routine->name, list, routine->type)
                    : QStringLiteral("%1 %2").arg(routine->name, list);
  }

  // Commas at the call's own depth before the caret.
  int index = 0;
  depth = 0;
  inString = false;
  for (qsizetype i = argumentsStart; i < before.size(); ++i) {
    const QChar c = before[i];
    if (c == '"') inString = !inString;
    if (inString) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) ++index;
  }
  index = std::min(index, static_cast<int>(names.size()) - 1);
  if (argument) *argument = index;
  // The marked argument's place in the hint.
  const qsizetype open =
      signature.indexOf(names.first(), signature.indexOf(name, 0, Qt::CaseInsensitive) + name.size());
  qsizetype place = open;
  for (int i = 0; i < index; ++i) place = signature.indexOf(names[i + 1], place + names[i].size());
  if (from) *from = static_cast<int>(place);
  if (to) *to = static_cast<int>(place + names[index].size());
  return signature;
}

void CodeAssist::updateCallTip() {
  int from = 0, to = 0;
  const QString hint = callHint(nullptr, &from, &to);
  if (hint.isEmpty()) {
    editor_->SendScintilla(QsciScintilla::SCI_CALLTIPCANCEL);
    return;
  }
  const QByteArray text = hint.toLatin1();
  const long caret = editor_->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS);
  editor_->SendScintilla(QsciScintilla::SCI_CALLTIPSHOW, static_cast<unsigned long>(caret), text.constData());
  editor_->SendScintilla(QsciScintilla::SCI_CALLTIPSETHLT, static_cast<unsigned long>(from),
                         static_cast<long>(to));
}

QString CodeAssist::hoverText(long position) const {
  const long start =
      editor_->SendScintilla(QsciScintilla::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1l);
  const long end =
      editor_->SendScintilla(QsciScintilla::SCI_WORDENDPOSITION, static_cast<unsigned long>(position), 1l);
  if (end <= start) return {};
  const QString word = TextRange(editor_, start, end);
  if (const BuiltinEntry* entry = FindBuiltin(word.toStdString()))
    return QStringLiteral("%1\n%2\n(F1: %3)")
        .arg(QString::fromStdString(CallSignature(*entry)), FromView(entry->description),
             FromView(entry->guideSection));
  if (FindKey(word.toStdString()))
    return QStringLiteral("%1: true while that key is held down (F1: the key tests)").arg(word);
  const AssistContext context = context_ ? context_() : AssistContext();
  const int line = static_cast<int>(editor_->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION,
                                                           static_cast<unsigned long>(position))) +
                   1;
  if (context.index)
    if (const IndexedName* name = context.index->find(word, context.module, line)) return Describe(*name);
  return {};
}

}  // namespace zub::ide
