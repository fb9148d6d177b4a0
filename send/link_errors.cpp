#include "send/link_errors.h"

namespace zub::link {

namespace {

struct ErrorRange {
  int first;
  int last;
  LinkError error;
};

// Error numbers of the link libraries, by what the user does about them.
// libticables2: 1 busy, 3-6 read/write errors and timeouts, 9-16 and 35-36,
// 46-47 serial port, 17 and 37-40 USB device, 23-34 the emulators' virtual
// links, 42-45 permissions, 50 no cable. libticalcs2: 256 aborted, 257 not
// ready, 263 refused (locked, archived or memory), 273 memory, 300-319 and
// 350-357 the calculator's own error codes.
constexpr ErrorRange kRanges[] = {
    {1, 1, LinkError::Busy},       {3, 6, LinkError::NotAnswering},  {9, 17, LinkError::NoCable},
    {23, 40, LinkError::NoCable},  {42, 45, LinkError::NoAccess},    {46, 50, LinkError::NoCable},
    {54, 57, LinkError::NoCable},  {256, 256, LinkError::Cancelled}, {257, 257, LinkError::Busy},
    {263, 263, LinkError::Locked}, {273, 273, LinkError::Memory},    {302, 302, LinkError::Locked},
    {305, 305, LinkError::Memory}, {308, 308, LinkError::Busy},      {309, 309, LinkError::Locked},
    {319, 319, LinkError::Busy},   {353, 354, LinkError::Locked},    {401, 401, LinkError::Memory},
};

}  // namespace

std::string DeviceOf(const LinkSettings& settings) {
  const CableInfo& info = InfoOf(settings.cable);
  const int port = settings.portOrDefault();
  switch (info.kind) {
    case CableKind::Serial:
      return "/dev/ttyS" + std::to_string(port - 1);
    case CableKind::Usb:
      return "USB device " + std::to_string(port);
    case CableKind::Virtual:
      return settings.cable == Cable::TiEmu ? "the TiEmu link (end " + std::to_string(port) + ")"
                                            : "the VTI link (end " + std::to_string(port) + ")";
  }
  return {};
}

LinkError ClassifyLinkError(int code, LinkStep step) {
  // A calculator that took the ready check and then answers a send or a
  // start with an error it does not explain is busy: a program runs on it.
  if ((code == 300 || code == 350 || code == 400) && (step == LinkStep::Send || step == LinkStep::Run))
    return LinkError::Busy;
  for (const auto& r : kRanges)
    if (code >= r.first && code <= r.last) return r.error;
  return LinkError::Failed;
}

std::string LinkErrorMessage(LinkError error, const LinkContext& c, const std::string& libraryText) {
  const CableInfo& info = InfoOf(c.settings.cable);
  const std::string calc = FamilyName(c.family);
  const std::string cable = std::string(info.name);
  const std::string device = DeviceOf(c.settings);
  const std::string var = c.variable.empty() ? "the program" : c.variable;
  const bool emulator = info.kind == CableKind::Virtual;
  const std::string emulatorName = c.settings.cable == Cable::TiEmu ? "TiEmu" : "VTI";
  switch (error) {
    case LinkError::None:
      return {};
    case LinkError::NoCable:
      switch (info.kind) {
        case CableKind::Usb:
          return "No " + cable + " cable found on USB. Plug the cable into the computer and the " +
                 (c.settings.cable == Cable::DirectLink ? "TI-89 Titanium and turn it on" : "calculator") +
                 ". If it is plugged in and still not found, your user may not open it: install the udev "
                 "rule "
                 "for USB link cables (vendor 0451, see the guide's \"Connecting a calculator\"), then "
                 "unplug "
                 "the cable and plug it in again.";
        case CableKind::Serial:
          return "Cannot open " + device + " for the " + cable +
                 " cable. Check that the cable is in that serial port (--port 1 to 4 is /dev/ttyS0 to "
                 "/dev/ttyS3), that no other program uses it, and that your user is in the group dialout "
                 "(sudo adduser $USER dialout, then log in again).";
        case CableKind::Virtual:
          return "Cannot open " + device + ". Start " + emulatorName + " with its link cable set to " +
                 emulatorName + " and try again.";
      }
      return {};
    case LinkError::NoAccess:
      return info.kind == CableKind::Usb
                 ? "Your user may not open the " + cable +
                       " cable: install the udev rule for USB link cables (vendor 0451, see the guide's "
                       "\"Connecting a calculator\"), then unplug the cable and plug it in again."
                 : "Your user may not open " + device +
                       ": add it to the group dialout (sudo adduser $USER dialout), then log in again.";
    case LinkError::NotAnswering:
      if (emulator)
        return "The emulated " + calc + " does not answer on " + device + ". Is " + emulatorName +
               " running, with its link cable set to " + emulatorName +
               ", and has the calculator finished starting?";
      return "The " + calc + " does not answer over the " + cable +
             " cable. Is it on, with the home screen shown "
             "(no menu open, no program running)? Is the cable pushed fully into the calculator's link port?";
    case LinkError::Busy:
      return "The " + calc +
             " is busy: a program is running or a menu is open. Leave the program (ESC, or ON "
             "to break), go back to the home screen (2nd QUIT) and send again.";
    case LinkError::Memory:
      return "The " + calc + " has not enough free memory for " + var +
             ": delete or archive some variables (2nd VAR-LINK) and send again.";
    case LinkError::Locked:
      return "The " + calc + " refused " + var +
             ": a variable of that name is archived or locked (or the memory is full). Unarchive or unlock "
             "it in 2nd VAR-LINK (F1), delete it, or give the program another name.";
    case LinkError::WrongModel:
      return "The calculator on the cable is not a " + calc + ".";
    case LinkError::Cancelled:
      return "Cancelled.";
    case LinkError::Failed:
      return "The link failed: " + (libraryText.empty() ? std::string("unknown error") : libraryText) +
             ". Check the cable and that the calculator shows the home screen, then try again.";
  }
  return {};
}

LinkStatus LinkErrorStatus(int code, LinkStep step, const LinkContext& context,
                           const std::string& libraryText) {
  const LinkError error = ClassifyLinkError(code, step);
  return {error, LinkErrorMessage(error, context, libraryText)};
}

}  // namespace zub::link
