#include "send/usb_devices.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace zub::link {

namespace {

std::string ReadWord(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

std::vector<std::string> Products(Cable cable) {
  if (cable == Cable::SilverLink) return {"e001"};
  if (cable == Cable::DirectLink) return {"e003", "e004", "e008"};
  return {};
}

}  // namespace

UsbPresence FindUsbCable(Cable cable, const std::filesystem::path& sysDevices,
                         const std::filesystem::path& devRoot) {
  const std::vector<std::string> products = Products(cable);
  std::error_code ec;
  UsbPresence found = UsbPresence::Absent;
  for (const auto& entry : std::filesystem::directory_iterator(sysDevices, ec)) {
    if (ReadWord(entry.path() / "idVendor") != kTiUsbVendor) continue;
    const std::string product = ReadWord(entry.path() / "idProduct");
    bool ours = false;
    for (const auto& p : products) ours = ours || p == product;
    if (!ours) continue;
    char node[16];
    std::snprintf(node, sizeof node, "%03d/%03d", std::atoi(ReadWord(entry.path() / "busnum").c_str()),
                  std::atoi(ReadWord(entry.path() / "devnum").c_str()));
    if (::access((devRoot / node).c_str(), R_OK | W_OK) == 0) return UsbPresence::Present;
    found = UsbPresence::NoAccess;
  }
  return found;
}

}  // namespace zub::link
