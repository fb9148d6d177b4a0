// The link libraries' error numbers turned into messages in plain words,
// each saying what to do.
#pragma once

#include <string>

#include "send/calculator.h"
#include "send/link_settings.h"

namespace zub::link {

// What the link was doing when the error came.
enum class LinkStep { Open, Connect, Send, Run, Screen, List };

struct LinkContext {
  LinkSettings settings;
  Family family = Family::TI89;
  std::string variable;  // folder\name being sent or run, else empty
};

// The kind of an error number of libticables2 (below 256), libticalcs2
// (256 to 511) or libtifiles2 (512 and up), at `step`.
LinkError ClassifyLinkError(int code, LinkStep step);

// The message for an error kind (not None), with `libraryText` (the
// library's own words) added where the kind alone says too little.
std::string LinkErrorMessage(LinkError error, const LinkContext& context, const std::string& libraryText);

// Both: the status for a library error number.
LinkStatus LinkErrorStatus(int code, LinkStep step, const LinkContext& context,
                           const std::string& libraryText);

// The device of a cable and port for messages: "/dev/ttyS0", "USB device 1",
// "the TiEmu link".
std::string DeviceOf(const LinkSettings& settings);

}  // namespace zub::link
