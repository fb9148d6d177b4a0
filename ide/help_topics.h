// Which section of the language guide explains a word of a program: a
// built-in, a keyword, a key name or a type. F1 opens it.
#pragma once

#include <QString>
#include <QStringList>

namespace zub::ide {

// The heading of the guide's section about `word`, chosen among
// `headings` (the guide's headings, in order); empty when none fits.
// Words with a section of their own name, or named in a heading, find it;
// the others (types, key names, routine words) go to the section that
// explains them.
QString HelpTopicFor(const QString& word, const QStringList& headings);

// The anchor a link uses for a heading: lower case, spaces as "-", other
// punctuation left out ("In the desktop environment" ->
// "in-the-desktop-environment").
QString HeadingAnchor(const QString& heading);

}  // namespace zub::ide
