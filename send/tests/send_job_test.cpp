// What a send does over the link, in which order, against a stand-in
// calculator; and the cable settings and command line of zubsend.
#include "send/send_job.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "send/link_errors.h"
#include "send/link_settings.h"
#include "send/screen_png.h"
#include "send/send_command_line.h"
#include "send/tests/fake_calculator.h"
#include "send/usb_devices.h"

namespace {

namespace fs = std::filesystem;
using namespace zub::link;
using fakes::FakeCalculator;
using Calls = std::vector<std::string>;

// A SendFile as the reader would produce it. Its four data bytes set the fake's progress totals:
// with 4 steps it reports 4*i/4, so done runs 1, 2, 3, 4 of 4.
SendFile Program(const std::string& name, Family family = Family::TI89, std::uint8_t type = kAsmProgramType) {
  SendFile f;
  f.path = "/x/" + name + ProgramExtension(family);
  f.family = family;
  f.folder = "main";
  f.name = name;
  f.type = type;
  f.data = {0x00, 0x02, 0x4E, 0x75};
  return f;
}

// Keeps every report it is given; only the last listing is kept, and screenshots are only counted.
struct Recorder : SendReport {
  std::vector<std::string> steps, dones;
  std::vector<Progress> progressed;
  std::vector<CalcVariable> listedVars;
  int screens = 0;
  void step(const std::string& t) override { steps.push_back(t); }
  void done(const std::string& t) override { dones.push_back(t); }
  void progress(const Progress& p) override { progressed.push_back(p); }
  void listed(const std::vector<CalcVariable>& v) override { listedVars = v; }
  void screenshot(const Screenshot&) override { ++screens; }
};

// The run goes to hello, so neither 0x2D nor the 0x0C string counts as a program for ProgramToRun.
// A connect with the file's own family comes before each send. The listing holds 3 variables
// because the fake adds each variable it is sent to its own list.
TEST(SendJob, SendsEachFileThenRunsTheLastProgramThenReadsTheScreenThenLists) {
  FakeCalculator calc;
  Recorder report;
  SendRequest request;
  request.files = {Program("hello"), Program("data", Family::TI89, 0x2D), Program("other")};
  request.files[2].type = 0x0C;  // a string: not a program
  request.run = request.screen = request.list = true;
  // Zero pause, so the test does not sleep between the run and the screen read.
  request.drawPause = std::chrono::milliseconds(0);
  const SendOutcome outcome = RunSendJob(calc, request, report);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.sent, 3);
  EXPECT_EQ(calc.calls, (Calls{"connect 89", "send main\\hello", "connect 89", "send main\\data",
                               "connect 89", "send main\\other", "run main\\hello", "screen", "list"}));
  EXPECT_EQ(report.screens, 1);
  EXPECT_EQ(report.listedVars.size(), 3u);
  ASSERT_FALSE(report.progressed.empty());
  // The fake's last step reports size*4/4, which equals the total, so the final progress report is
  // complete.
  EXPECT_EQ(report.progressed.back().done, report.progressed.back().total);
}

// With no files, connect is asked for no family ("any") and accepts the fake's TI92Plus answer.
// The same calc is reused, so its calls accumulate across both jobs.
TEST(SendJob, ListingOrScreenAloneConnectToEitherFamily) {
  FakeCalculator calc;
  calc.answers = Family::TI92Plus;
  Recorder report;
  SendRequest request;
  request.list = true;
  EXPECT_EQ(RunSendJob(calc, request, report).exitStatus, 0);
  request.list = false;
  request.screen = true;
  EXPECT_EQ(RunSendJob(calc, request, report).exitStatus, 0);
  EXPECT_EQ(calc.calls, (Calls{"connect any", "list", "connect any", "screen"}));
}

// Each case makes one operation fail and checks that nothing after it is asked and that the fake's
// status comes back unchanged, with exit status 1.
TEST(SendJob, StopsAtTheFirstFailureWithItsStatus) {
  struct Case {
    const char* op;
    LinkError error;
    Calls calls;
    int exit;
  };
  const Case cases[] = {
      {"connect", LinkError::NotAnswering, {"connect 89"}, 1},
      {"send", LinkError::Memory, {"connect 89", "send main\\hello"}, 1},
      {"run", LinkError::Busy, {"connect 89", "send main\\hello", "run main\\two"}, 1},
      {"screen", LinkError::Failed, {"connect 89", "send main\\hello", "run main\\two", "screen"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    FakeCalculator calc;
    // The fake records a call before returning its failure, so the failing operation still appears
    // in calls.
    calc.fails[c.op] = {c.error, "because"};
    Recorder report;
    SendRequest request;
    request.files = {Program("hello"), Program("two")};
    request.run = request.screen = true;
    request.drawPause = std::chrono::milliseconds(0);
    const SendOutcome outcome = RunSendJob(calc, request, report);
    EXPECT_EQ(outcome.exitStatus, c.exit);
    EXPECT_EQ(outcome.status.error, c.error);
    EXPECT_EQ(outcome.status.message, "because");
    Calls expected = c.calls;
    // The second file goes after the first, before the run.
    if (std::string(c.op) == "run" || std::string(c.op) == "screen")
      expected.insert(expected.begin() + 2, {"connect 89", "send main\\two"});
    EXPECT_EQ(calc.calls, expected);
  }
}

// The fake answers TI89 and the file is for TI92Plus, so connect reports WrongModel. That failure
// becomes exit status 2, and nothing is sent.
TEST(SendJob, AFileForTheOtherFamilyIsAUsageError) {
  FakeCalculator calc;
  Recorder report;
  SendRequest request;
  request.files = {Program("hello", Family::TI92Plus)};
  const SendOutcome outcome = RunSendJob(calc, request, report);
  EXPECT_EQ(outcome.exitStatus, 2);
  EXPECT_EQ(outcome.status.error, LinkError::WrongModel);
  EXPECT_EQ(outcome.sent, 0);
}

// A refusal is explained by the calculator's list: an archived or locked
// variable of that name, else a full memory.
TEST(SendJob, ARefusalIsExplainedByTheCalculatorsList) {
  struct Case {
    std::vector<CalcVariable> vars;
    LinkError error;
    const char* says;
  };
  const Case cases[] = {
      {{{"main", "hello", 0x21, "ASM", true, false, 10}}, LinkError::Locked, "holds main\\hello archived"},
      {{{"main", "hello", 0x21, "ASM", false, true, 10}}, LinkError::Locked, "holds main\\hello locked"},
      {{{"main", "other", 0x21, "ASM", true, false, 10}}, LinkError::Memory, "not enough free memory"},
      {{}, LinkError::Memory, "not enough free memory"},
  };
  for (const auto& c : cases) {
    FakeCalculator calc;
    calc.vars = c.vars;
    // The fake always refuses with Locked. After the refusal the job lists the variables and
    // rewrites the error: Locked is kept only for an archived or locked variable with the same
    // folder and name. Otherwise, including an empty list or a different name, the error becomes
    // Memory.
    calc.fails["send"] = {LinkError::Locked, "refused"};
    Recorder report;
    SendRequest request;
    request.files = {Program("hello")};
    const SendOutcome outcome = RunSendJob(calc, request, report);
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.status.error, c.error);
    EXPECT_NE(outcome.status.message.find(c.says), std::string::npos) << outcome.status.message;
    // The list is the only call added after the refused send.
    EXPECT_EQ(calc.calls, (Calls{"connect 89", "send main\\hello", "list"}));
  }
}

// A screen read failing with NotAnswering after a run is explained as the program waiting for a
// key.
TEST(SendJob, ScreenNotSentWhileTheProgramRunsSaysWhy) {
  FakeCalculator calc;
  calc.fails["screen"] = {LinkError::NotAnswering, "no answer"};
  Recorder report;
  SendRequest request;
  request.files = {Program("hello")};
  request.run = request.screen = true;
  request.drawPause = std::chrono::milliseconds(0);
  const SendOutcome outcome = RunSendJob(calc, request, report);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_NE(outcome.status.message.find("waits for a key"), std::string::npos) << outcome.status.message;
}

// An empty request, a run with no files, and a run whose only file is not a program are all
// refused. Once a kBasicProgramType file is added, it passes and is the program chosen.
TEST(SendJob, RequestsThatCannotBeDoneAreRefusedBeforeTheCable) {
  SendRequest request;
  EXPECT_EQ(CheckSendRequest(request), "no file to send");
  request.run = true;
  EXPECT_NE(CheckSendRequest(request), "");
  request.files = {Program("text", Family::TI89, 0x0C)};
  EXPECT_EQ(CheckSendRequest(request), "--run: none of the files is a program");
  request.files.push_back(Program("basic", Family::TI89, kBasicProgramType));
  EXPECT_EQ(CheckSendRequest(request), "");
  EXPECT_EQ(ProgramToRun(request)->name, "basic");
}

TEST(SendJob, SavesTheScreenAsAPngThatReadsBack) {
  const fs::path png = fs::temp_directory_path() / ("zub_screen_" + std::to_string(::getpid()) + ".png");
  FakeCalculator calc;
  // Lights x 10 to 49 on row 20 of the 160-wide all-light shot; the saved PNG must read back with
  // the same size and every pixel the same.
  for (int x = 10; x < 50; ++x) calc.shot.dark[20 * 160 + x] = 1;
  Recorder report;
  SendRequest request;
  request.screen = true;
  request.screenFile = png.string();
  ASSERT_EQ(RunSendJob(calc, request, report).exitStatus, 0);
  Screenshot back;
  std::string error;
  ASSERT_TRUE(ReadScreenPng(png.string(), back, error)) << error;
  EXPECT_EQ(back.width, 160);
  EXPECT_EQ(back.height, 100);
  EXPECT_EQ(back.dark, calc.shot.dark);
  fs::remove(png);
}

// A folder entry has an empty folder and gives a "main\" line. Its variables follow, indented two
// spaces and padded so the type column lines up; an archived variable gets "archived" appended.
TEST(SendJob, ListingShowsFoldersThenTheirVariables) {
  const std::vector<CalcVariable> vars = {{"", "main", 0x1F, "DIR", false, false, 0},
                                          {"main", "hello", 0x21, "ASM", false, false, 237},
                                          {"main", "data", 0x2D, "OTH", true, false, 5}};
  EXPECT_EQ(FormatListing(vars), (std::vector<std::string>{"main\\", "  main\\hello         ASM   237 bytes",
                                                           "  main\\data          OTH   5 bytes  archived"}));
}

// Port 0 means the cable's default: 2 for TiEmu, 1 for GrayLink, while an explicit port is kept.
// Cable names match without case. Every cable with port 3 must survive formatting and parsing,
// while empty text, an unknown cable and port 9 are refused.
TEST(LinkSettings, WordsPortsAndTheSavedFile) {
  EXPECT_EQ(CableWords(), "silverlink|directlink|graylink|blacklink|tiemu|vti");
  EXPECT_EQ(CableNamed("TiEmu"), Cable::TiEmu);
  EXPECT_FALSE(CableNamed("parallel"));
  EXPECT_EQ((LinkSettings{Cable::TiEmu, 0}).portOrDefault(), 2);
  EXPECT_EQ((LinkSettings{Cable::GrayLink, 0}).portOrDefault(), 1);
  EXPECT_EQ((LinkSettings{Cable::GrayLink, 3}).portOrDefault(), 3);
  for (const auto& info : Cables()) {
    const LinkSettings s{info.cable, 3};
    EXPECT_EQ(ParseLinkSettings(FormatLinkSettings(s)), s);
  }
  EXPECT_FALSE(ParseLinkSettings(""));
  EXPECT_FALSE(ParseLinkSettings("cable=parallel\n"));
  EXPECT_FALSE(ParseLinkSettings("cable=tiemu\nport=9\n"));

  // XDG_CONFIG_HOME points at a temp folder, so the user's real settings file is never read or
  // written. A missing file gives defaults, and so does unreadable content.
  const fs::path home = fs::temp_directory_path() / ("zub_xdg_" + std::to_string(::getpid()));
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  EXPECT_EQ(LinkSettingsPath(), home / "ZUB" / "link.conf");
  EXPECT_EQ(LoadLinkSettings(), LinkSettings{});
  std::string error;
  ASSERT_TRUE(SaveLinkSettings({Cable::BlackLink, 2}, error)) << error;
  EXPECT_EQ(LoadLinkSettings(), (LinkSettings{Cable::BlackLink, 2}));
  std::ofstream(LinkSettingsPath()) << "garbage";
  EXPECT_EQ(LoadLinkSettings(), LinkSettings{});
  ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(home);
}

TEST(SendCommandLine, OptionsAndTheirErrors) {
  std::string error;
  // "--" ends the options, so "-b.9xz" after it is a file name; -q sets quiet.
  SendOptions o = ParseSendCommandLine({"--cable", "tiemu", "--port", "3", "--run", "--screen", "s.png",
                                        "--list", "-q", "a.89z", "--", "-b.9xz"},
                                       error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(o.cable, Cable::TiEmu);
  EXPECT_EQ(o.port, 3);
  EXPECT_TRUE(o.run && o.list && o.quiet);
  EXPECT_EQ(o.screenFile, "s.png");
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.89z", "-b.9xz"}));

  const std::pair<std::vector<std::string>, std::string> bad[] = {
      {{"--cable"}, "--cable needs a cable: silverlink|directlink|graylink|blacklink|tiemu|vti"},
      {{"--cable", "usb"}, "unknown cable usb (one of silverlink|directlink|graylink|blacklink|tiemu|vti)"},
      {{"--port", "0"}, "--port 0: a number from 1 to 4"},
      {{"--port", "5"}, "--port 5: a number from 1 to 4"},
      {{"--screen"}, "--screen needs a file name"},
      {{"--fast"}, "unknown option --fast"},
  };
  // Each bad list is parsed alone, and error must hold exactly the message for that list.
  for (const auto& [args, message] : bad) {
    ParseSendCommandLine(args, error);
    EXPECT_EQ(error, message);
  }
  // --help stops parsing, so the unknown option after it is never reported.
  EXPECT_TRUE(ParseSendCommandLine({"--help", "--bad"}, error).help);
  EXPECT_EQ(error, "");
}

// With nothing given, the saved settings are kept. The saved cable given alone keeps the saved
// port. Another cable given alone takes port 0, its own default, not the saved port. A port alone
// keeps the saved cable.
TEST(SendCommandLine, ACableGivenAloneTakesItsOwnPort) {
  const LinkSettings saved{Cable::TiEmu, 1};
  std::string error;
  EXPECT_EQ(ChooseLinkSettings(ParseSendCommandLine({}, error), saved), saved);
  EXPECT_EQ(ChooseLinkSettings(ParseSendCommandLine({"--cable", "tiemu"}, error), saved), saved);
  EXPECT_EQ(ChooseLinkSettings(ParseSendCommandLine({"--cable", "graylink"}, error), saved),
            (LinkSettings{Cable::GrayLink, 0}));
  EXPECT_EQ(ChooseLinkSettings(ParseSendCommandLine({"--port", "4"}, error), saved),
            (LinkSettings{Cable::TiEmu, 4}));
}

// The library's error numbers by what the user does about them.
TEST(LinkErrors, NumbersByKindAndTheMessagesSayWhatToDo) {
  // Library code and the kind it must map to for a send; the same code may map differently at
  // another step, as 350 shows.
  const std::pair<int, LinkError> kinds[] = {
      {4, LinkError::NotAnswering}, {6, LinkError::NotAnswering}, {35, LinkError::NoCable},
      {37, LinkError::NoCable},     {43, LinkError::NoAccess},    {45, LinkError::NoAccess},
      {50, LinkError::NoCable},     {33, LinkError::NoCable},     {256, LinkError::Cancelled},
      {257, LinkError::Busy},       {319, LinkError::Busy},       {273, LinkError::Memory},
      {401, LinkError::Memory},     {263, LinkError::Locked},     {353, LinkError::Locked},
      {309, LinkError::Locked},     {284, LinkError::Failed},     {517, LinkError::Failed},
  };
  for (const auto& [code, kind] : kinds) EXPECT_EQ(ClassifyLinkError(code, LinkStep::Send), kind) << code;
  // An error the calculator does not explain, after it took the ready check.
  EXPECT_EQ(ClassifyLinkError(350, LinkStep::Send), LinkError::Busy);
  // The same code during a listing is a plain failure.
  EXPECT_EQ(ClassifyLinkError(350, LinkStep::List), LinkError::Failed);

  // The context holds the settings, the family, and the variable being handled.
  LinkContext usb{{Cable::SilverLink, 0}, Family::TI89, ""};
  EXPECT_NE(LinkErrorMessage(LinkError::NoCable, usb, "").find("udev rule"), std::string::npos);
  LinkContext serial{{Cable::GrayLink, 2}, Family::TI92Plus, ""};
  const std::string s = LinkErrorMessage(LinkError::NoCable, serial, "");
  // Port 2 of a serial cable is /dev/ttyS1: ports count from 1 and device names from 0.
  EXPECT_NE(s.find("/dev/ttyS1"), std::string::npos) << s;
  EXPECT_NE(s.find("dialout"), std::string::npos) << s;
  EXPECT_NE(LinkErrorMessage(LinkError::NotAnswering, serial, "").find("TI-92 Plus does not answer"),
            std::string::npos);
  LinkContext emu{{Cable::TiEmu, 0}, Family::TI89, "main\\hello"};
  EXPECT_NE(LinkErrorMessage(LinkError::NotAnswering, emu, "").find("Is TiEmu running"), std::string::npos);
  // The context's variable is named in the memory message, and a Failed message carries the
  // library text it was given.
  EXPECT_NE(LinkErrorMessage(LinkError::Memory, emu, "").find("main\\hello"), std::string::npos);
  EXPECT_NE(LinkErrorMessage(LinkError::Failed, emu, "odd (error 999)").find("odd (error 999)"),
            std::string::npos);
}

}  // namespace

namespace {

// A sysfs tree with one device, its node made readable or not.
TEST(UsbDevices, TellsAMissingCableFromAForbiddenOne) {
  // A small sysfs tree (idVendor, idProduct, busnum, devnum per device) and a dev tree where a
  // device's node is dev/BUS/DEV with three-digit numbers.
  const fs::path root = fs::temp_directory_path() / ("zub_usb_" + std::to_string(::getpid()));
  const fs::path sys = root / "sys";
  const fs::path dev = root / "dev";
  auto device = [&](const std::string& name, const std::string& vendor, const std::string& product,
                    int dev_num) {
    fs::create_directories(sys / name);
    std::ofstream(sys / name / "idVendor") << vendor << "\n";
    std::ofstream(sys / name / "idProduct") << product << "\n";
    std::ofstream(sys / name / "busnum") << "1\n";
    std::ofstream(sys / name / "devnum") << dev_num << "\n";
  };
  device("1-1", "046d", "e001", 2);  // another maker's device, same product number
  EXPECT_EQ(FindUsbCable(Cable::SilverLink, sys, dev), UsbPresence::Absent);
  // Found by DirectLink but with no node to open, so NoAccess. SilverLink does not match this
  // product number and stays Absent.
  device("1-2", "0451", "e004", 3);  // a TI-89 Titanium: no node to open yet
  EXPECT_EQ(FindUsbCable(Cable::SilverLink, sys, dev), UsbPresence::Absent);
  EXPECT_EQ(FindUsbCable(Cable::DirectLink, sys, dev), UsbPresence::NoAccess);
  fs::create_directories(dev / "001");
  // busnum 1 and devnum 3 give node 001/003; once it exists the cable is Present.
  std::ofstream(dev / "001" / "003") << "";
  EXPECT_EQ(FindUsbCable(Cable::DirectLink, sys, dev), UsbPresence::Present);
  // A sysfs root that does not exist means no cable.
  EXPECT_EQ(FindUsbCable(Cable::SilverLink, root / "none", dev), UsbPresence::Absent);
  fs::remove_all(root);
}

}  // namespace
