// The link cables zubsend and zubide offer, and the link settings both
// keep in one small file: the cable and port of the last successful send.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zub::link {

enum class Cable { SilverLink, DirectLink, GrayLink, BlackLink, TiEmu, Vti };

enum class CableKind { Usb, Serial, Virtual };

struct CableInfo {
  Cable cable;
  std::string_view word;   // as the --cable option and the settings file write it
  std::string_view name;   // for people: "SilverLink"
  std::string_view title;  // with how it connects: "SilverLink (USB)"
  CableKind kind;
  int defaultPort;  // the library's port number when none is given
};

// Every cable, in the order they are offered.
std::span<const CableInfo> Cables();
const CableInfo& InfoOf(Cable cable);
// The cable a word names (case ignored), or nothing.
std::optional<Cable> CableNamed(std::string_view word);
// "silverlink|directlink|graylink|blacklink|tiemu|vti"
std::string CableWords();

// Ports 1 to 4: the first to fourth USB device, serial port /dev/ttyS0 to
// ttyS3, or the virtual link's end.
constexpr int kMaxPort = 4;

struct LinkSettings {
  Cable cable = Cable::SilverLink;
  int port = 0;  // 0: the cable's default port
  int portOrDefault() const { return port > 0 ? port : InfoOf(cable).defaultPort; }
  bool operator==(const LinkSettings&) const = default;
};

// $XDG_CONFIG_HOME/ZUB/link.conf (~/.config when the variable is unset).
std::filesystem::path LinkSettingsPath();

// The saved settings; the defaults (SilverLink, its default port) when there
// is no file or it cannot be understood.
LinkSettings LoadLinkSettings();

// Lines "cable=WORD" and "port=N", written whole or not at all.
bool SaveLinkSettings(const LinkSettings& settings, std::string& error);

// The file's text for the settings, and the settings a text holds (nothing
// when it holds none that are valid).
std::string FormatLinkSettings(const LinkSettings& settings);
std::optional<LinkSettings> ParseLinkSettings(std::string_view text);

}  // namespace zub::link
