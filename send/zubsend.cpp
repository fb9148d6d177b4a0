// zubsend: sends calculator files over a link cable.
//
//   zubsend [options] [--] FILE.89z|FILE.9xz...
//
// Every file is read and checked before the cable is opened; then each is
// sent, the program started (--run), the screen saved (--screen) and the
// variables listed (--list). Exit status: 0 done, 1 the link failed, 2 a
// usage error or a bad file.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "send/send_command_line.h"
#include "send/send_job.h"
#include "send/ti_calculator.h"
#include "zub_version.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

int UsageError(const std::string& message) {
  std::cerr << "zubsend: " << message << "\n"
            << "Try 'zubsend --help'.\n";
  return kExitUsage;
}

// Steps on standard output, the progress bar on it while it is a terminal.
class ConsoleReport : public zub::link::SendReport {
 public:
  ConsoleReport(bool quiet, bool terminal) : quiet_(quiet), bar_(terminal && !quiet) {}

  void step(const std::string& text) override {
    if (!quiet_) std::cout << text << std::endl;
  }
  void progress(const zub::link::Progress& p) override {
    if (!bar_ || p.total == 0) return;
    constexpr int kWidth = 30;
    const int filled = int(p.done * kWidth / p.total);
    char line[128];
    std::snprintf(line, sizeof line, "\r[%s%s] %llu / %llu bytes",
                  std::string(std::size_t(filled), '#').c_str(),
                  std::string(std::size_t(kWidth - filled), '.').c_str(),
                  static_cast<unsigned long long>(p.done), static_cast<unsigned long long>(p.total));
    std::cout << line;
    if (p.rate > 0) {
      std::snprintf(line, sizeof line, "  %.1f KB/s", p.rate / 1024);
      std::cout << line;
    }
    std::cout << std::flush;
    barShown_ = true;
  }
  void done(const std::string& text) override {
    endBar();
    if (!quiet_) std::cout << text << std::endl;
  }
  void listed(const std::vector<zub::link::CalcVariable>& vars) override {
    for (const auto& line : zub::link::FormatListing(vars)) std::cout << line << "\n";
    std::cout.flush();
  }
  void endBar() {
    if (barShown_) std::cout << "\n";
    barShown_ = false;
  }

 private:
  bool quiet_;
  bool bar_;
  bool barShown_ = false;
};

// The --screen file: its folder must exist and it may not be a folder or
// one of the files sent.
std::string CheckScreenFile(const std::string& path, const std::vector<std::string>& files) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return "--screen " + path + " is a folder";
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec))
    return "--screen " + path + ": no folder " + parent.string();
  for (const auto& f : files)
    if (fs::exists(path, ec) && fs::equivalent(path, f, ec)) return "--screen " + path + " is a file to send";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const zub::link::SendOptions options = zub::link::ParseSendCommandLine({argv + 1, argv + argc}, error);
  if (!error.empty()) return UsageError(error);
  if (options.help) {
    std::cout << zub::link::kSendUsage;
    return kExitOk;
  }
  if (options.version) {
    std::cout << "zubsend " << ZUB_VERSION << "\n";
    return kExitOk;
  }

  zub::link::SendRequest request;
  request.run = options.run;
  request.screen = !options.screenFile.empty();
  request.screenFile = options.screenFile;
  request.list = options.list;
  for (const auto& path : options.files) {
    zub::link::SendFile file;
    if (!zub::link::ReadSendFile(path, file, error)) {
      std::cerr << "zubsend: " << error << "\n";
      return kExitUsage;
    }
    request.files.push_back(std::move(file));
  }
  if (const std::string problem = zub::link::CheckSendRequest(request); !problem.empty())
    return UsageError(problem);
  if (request.screen)
    if (const std::string problem = CheckScreenFile(options.screenFile, options.files); !problem.empty())
      return UsageError(problem);

  const zub::link::LinkSettings settings =
      zub::link::ChooseLinkSettings(options, zub::link::LoadLinkSettings());
  auto calc = zub::link::MakeTiCalculator(settings);
  ConsoleReport report(options.quiet, ::isatty(STDOUT_FILENO) == 1);
  const zub::link::SendOutcome outcome = zub::link::RunSendJob(*calc, request, report);
  report.endBar();
  calc.reset();  // the cable is closed before the settings are written
  if (outcome.sent > 0 && !request.files.empty()) {
    std::string saveError;
    if (!zub::link::SaveLinkSettings(settings, saveError) && !options.quiet)
      std::cerr << "zubsend: note: " << saveError << " (the cable is not remembered)\n";
  }
  if (outcome.exitStatus != kExitOk) std::cerr << "zubsend: " << outcome.status.message << "\n";
  return outcome.exitStatus;
}
