// The icons of menus and toolbars: the desktop theme's where it has one of
// that name, else the program's own drawing of it (ide/icons/NAME.svg, in
// the program's resources), so that every system shows them.
#pragma once

#include <QIcon>
#include <QString>

namespace zub::ide {

// The icon of freedesktop name `name` (document-open, edit-undo, ...).
QIcon AppIcon(const QString& name);

// The program's own drawing of `name`, ignoring the theme; null when it has none.
QIcon OwnIcon(const QString& name);

}  // namespace zub::ide
