// The options of zubsend.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "send/link_settings.h"

namespace zub::link {

struct SendOptions {
  std::optional<Cable> cable;  // --cable; else the saved settings' cable
  int port = 0;                // --port; 0 when not given
  bool run = false;
  std::string screenFile;  // --screen; empty when not asked for
  bool list = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;
};

extern const char* const kSendUsage;

// command line := { option } { FILE } ; "--" ends the options.
// option := "--cable" CABLE | "--port" N | "--run" | "--screen" FILE
//         | "--list" | "-q" | "--help" | "-h" | "--version"
// An empty `error` means the arguments were understood.
SendOptions ParseSendCommandLine(const std::vector<std::string>& args, std::string& error);

// The cable and port to use: the options over the saved settings. A cable
// given without --port gets its own default port, not the saved one.
LinkSettings ChooseLinkSettings(const SendOptions& options, const LinkSettings& saved);

}  // namespace zub::link
