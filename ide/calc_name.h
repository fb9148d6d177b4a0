// The name a program takes on the calculator when none was given: made of
// the project's or the first module's file name, so that two programs do
// not replace each other there.
#pragma once

#include <QString>

namespace zub::ide {

// The calculator's name for a program whose file is named `fileName`
// (folder and extension are left out): its letters, digits and "_" from
// the first letter on, in small letters, at most 8; "myprojct" when
// nothing of it fits.
QString DefaultCalcName(const QString& fileName);

// Whether zubc takes `name` as the name on the calculator.
bool ValidCalcName(const QString& name);

}  // namespace zub::ide
