// The calculator through the link libraries libticables2, libticalcs2 and
// libtifiles2.
#pragma once

#include <memory>

#include "send/calculator.h"
#include "send/link_settings.h"

namespace zub::link {

// A calculator on the cable of `settings`; nothing is opened before the
// first connect(). The model is never asked of the calculator (some
// operating systems do not answer that request and then hang the link): it
// comes from the file, and the ready check's answer tells the family.
std::unique_ptr<Calculator> MakeTiCalculator(const LinkSettings& settings);

}  // namespace zub::link
