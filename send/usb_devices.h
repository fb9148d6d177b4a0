// Whether a TI link cable or calculator is on USB, and whether this user
// may open it: read from sysfs, to tell "no cable" from "no permission"
// when the library cannot open the device.
#pragma once

#include <filesystem>

#include "send/link_settings.h"

namespace zub::link {

enum class UsbPresence { Absent, NoAccess, Present };

// TI's USB vendor and the products of each cable: SilverLink e001;
// DirectLink to a TI-89 Titanium e004 (e003 and e008 are TI-84 Plus models,
// also listed by the library).
constexpr const char* kTiUsbVendor = "0451";

// Looks at `sysDevices` (/sys/bus/usb/devices) for a device of the cable
// and, for one found, at its node under `devRoot` (/dev/bus/usb/BBB/DDD).
UsbPresence FindUsbCable(Cable cable, const std::filesystem::path& sysDevices = "/sys/bus/usb/devices",
                         const std::filesystem::path& devRoot = "/dev/bus/usb");

}  // namespace zub::link
