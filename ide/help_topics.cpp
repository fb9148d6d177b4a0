/*
 * Maps a word to one of the guide's headings by trying rules in a fixed order: key-name prefixes,
 * the built-in catalogue, the alias table, and finally any heading that contains the word as a
 * whole word. The first rule that recognises the word decides the answer. If the heading that rule
 * names is missing from the list, the result is empty; later rules are not tried. HeadingAnchor
 * turns a heading into its link fragment, so headings can also be found by anchor.
 */
#include "ide/help_topics.h"

#include <QRegularExpression>

#include "library/builtin_catalogue.h"

namespace zub::ide {

namespace {

// Words whose section does not carry their name.
struct Alias {
  const char* word;
  const char* heading;
};

constexpr Alias kAliases[] = {
    {"Procedure", "Procedures and functions"},
    {"Function", "Procedures and functions"},
    {"MAIN", "Procedures, functions and MAIN"},
    {"Type", "User types"},
    {"EndType", "User types"},
    {"Integer", "Values and types"},
    {"Long", "Values and types"},
    {"String", "Values and types"},
    {"as", "Values and types"},
    {"And", "Conditions"},
    {"Or", "Conditions"},
    {"Not", "Conditions"},
    {"Xor", "Conditions"},
};

// The section of every key name.
constexpr char kKeyTests[] = "Testing whether a key is held down: key tests";

// The boundaries are any non-identifier character or an end of the text, and the word is escaped
// so it matches literally. So "Line" matches in "Drawing a Line" but not in "Lines".
bool NamesWord(const QString& heading, const QString& word, Qt::CaseSensitivity cs) {
  const QRegularExpression whole(
      QStringLiteral("(^|[^A-Za-z0-9_])%1($|[^A-Za-z0-9_])").arg(QRegularExpression::escape(word)),
      cs == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                : QRegularExpression::NoPatternOption);
  return whole.match(heading).hasMatch();
}

}  // namespace

QString HelpTopicFor(const QString& word, const QStringList& headings) {
  if (word.isEmpty()) return {};
  // Returns the heading only if the guide actually has it, so a rule whose heading is absent
  // yields empty rather than a broken link.
  const auto present = [&](const QString& heading) {
    return headings.contains(heading) ? heading : QString();
  };
  // Key names are matched by prefix, with any case, so "key89_enter" also goes to the key-test
  // section.
  if (word.startsWith(QStringLiteral("KEY89_"), Qt::CaseInsensitive) ||
      word.startsWith(QStringLiteral("KEY92_"), Qt::CaseInsensitive))
    return present(QString::fromLatin1(kKeyTests));
  // A built-in: the section its catalogue entry names.
  if (const BuiltinEntry* entry = FindBuiltin(word.toStdString()))
    return present(
        QString::fromLatin1(entry->guideSection.data(), static_cast<qsizetype>(entry->guideSection.size())));
  // Aliases are compared without regard to case: "procedure" and "PROCEDURE" both lead to
  // "Procedures and functions".
  for (const Alias& alias : kAliases)
    if (word.compare(QString::fromLatin1(alias.word), Qt::CaseInsensitive) == 0)
      return present(QString::fromLatin1(alias.heading));
  // A heading that names the word, in its capitals first.
  for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
    for (const QString& heading : headings)
      if (NamesWord(heading, word, cs)) return heading;
  return {};
}

// Every whitespace character becomes one dash, so two spaces give "--": "Procedures, functions and
// MAIN" becomes "procedures-functions-and-main".
QString HeadingAnchor(const QString& heading) {
  QString anchor;
  for (const QChar c : heading.trimmed().toLower()) {
    if (c.isLetterOrNumber() || c == '-' || c == '_')
      anchor += c;
    else if (c.isSpace())
      anchor += '-';
  }
  return anchor;
}

}  // namespace zub::ide
