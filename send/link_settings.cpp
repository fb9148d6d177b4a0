/*
 * Keeps the table of link cables and maps a cable's word to its entry and back. It also stores a
 * LinkSettings value as two text lines in a file under the user's configuration folder. Loading
 * reads the whole file and parses it, falling back to the default settings on any problem, so a
 * caller always gets usable settings. Saving formats the same text, writes it to a temporary file
 * beside the target and renames it over the old one.
 */
#include "send/link_settings.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zub::link {

namespace {

// Cables() offers the cables in this order and CableWords() joins them in it; the first entry also
// answers InfoOf for a cable not in the table.
constexpr std::array kCables = {
    CableInfo{Cable::SilverLink, "silverlink", "SilverLink", "SilverLink (USB)", CableKind::Usb, 1},
    CableInfo{Cable::DirectLink, "directlink", "DirectLink", "DirectLink (USB, TI-89 Titanium)",
              CableKind::Usb, 1},
    CableInfo{Cable::GrayLink, "graylink", "GrayLink", "GrayLink (serial)", CableKind::Serial, 1},
    CableInfo{Cable::BlackLink, "blacklink", "BlackLink", "BlackLink (serial)", CableKind::Serial, 1},
    // The emulator takes the first end of a virtual link, the sender the second.
    CableInfo{Cable::TiEmu, "tiemu", "TiEmu", "TiEmu (virtual link to the emulator)", CableKind::Virtual, 2},
    CableInfo{Cable::Vti, "vti", "VTI", "VTI (virtual link to the emulator)", CableKind::Virtual, 2},
};

// Only `a` is lowered, because every word in kCables is already lowercase: "TiEmu" matches
// "tiemu", and a word of another length fails at once.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

std::span<const CableInfo> Cables() {
  return kCables;
}

const CableInfo& InfoOf(Cable cable) {
  for (const auto& c : kCables)
    if (c.cable == cable) return c;
  return kCables[0];
}

std::optional<Cable> CableNamed(std::string_view word) {
  for (const auto& c : kCables)
    if (SameWord(word, c.word)) return c.cable;
  return std::nullopt;
}

std::string CableWords() {
  std::string words;
  for (const auto& c : kCables) words += (words.empty() ? "" : "|") + std::string(c.word);
  return words;
}

// A relative XDG_CONFIG_HOME is passed over. An unset or empty HOME leaves the path relative to
// the working directory: "./.config/ZUB/link.conf".
std::filesystem::path LinkSettingsPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return base / "ZUB" / "link.conf";
}

std::string FormatLinkSettings(const LinkSettings& settings) {
  return "cable=" + std::string(InfoOf(settings.cable).word) + "\nport=" + std::to_string(settings.port) +
         "\n";
}

// text := { line } ; line := "cable=" WORD | "port=" N | anything else (ignored)
std::optional<LinkSettings> ParseLinkSettings(std::string_view text) {
  LinkSettings settings;
  bool cableGiven = false;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    // Strips the carriage return of a file saved with CRLF line ends; otherwise "cable=tiemu\r"
    // would be an unknown cable.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("cable=")) {
      const auto cable = CableNamed(std::string_view(line).substr(6));
      if (!cable) return std::nullopt;
      settings.cable = *cable;
      cableGiven = true;
    } else if (line.starts_with("port=")) {
      const std::string value = line.substr(5);
      // Unlike --port, 0 is accepted here and means the cable's default port; "port=5" or
      // "port=12" refuses the whole file.
      if (value.size() != 1 || value[0] < '0' || value[0] > '0' + kMaxPort) return std::nullopt;
      settings.port = value[0] - '0';
    }
  }
  // A file without a cable line counts as not understood; when several cable lines appear, the
  // last one wins.
  if (!cableGiven) return std::nullopt;
  return settings;
}

LinkSettings LoadLinkSettings() {
  std::ifstream in(LinkSettingsPath());
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return ParseLinkSettings(text.str()).value_or(LinkSettings{});
}

bool SaveLinkSettings(const LinkSettings& settings, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path path = LinkSettingsPath();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // The process id keeps two programs that save at once from sharing a temporary file; a failed
  // create_directories above shows up as this write failing.
  const fs::path temporary = path.string() + ".new" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << FormatLinkSettings(settings);
    out.close();
    if (!out) {
      fs::remove(temporary, ec);
      error = "cannot write " + path.string();
      return false;
    }
  }
  // Renaming over the old file makes the save all or nothing: a reader sees either the old text or
  // the new.
  fs::rename(temporary, path, ec);
  if (ec) {
    fs::remove(temporary, ec);
    error = "cannot write " + path.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace zub::link
