/*
 * Carries out a zubsend request on a Calculator: it sends each file in order, then may start a
 * program, read the screen and list the variables, telling a SendReport about each step. Any
 * failure stops the job and returns a SendOutcome holding an exit status, the link status and how
 * many files were sent. RunSendJob relies on ProgramToRun finding a program when run is set, which
 * CheckSendRequest refuses otherwise.
 */
#include "send/send_job.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "send/link_errors.h"
#include "send/screen_png.h"

namespace zub::link {

namespace {

bool IsProgram(const SendFile& f) {
  return f.type == kAsmProgramType || f.type == kBasicProgramType;
}

std::string Seconds(std::chrono::steady_clock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(d).count());
  return text;
}

std::string FileName(const SendFile& f) {
  return std::filesystem::path(f.path).filename().string();
}

// A WrongModel status gives exit status 2 and any other failure 1; `sent` counts the files the
// calculator already holds.
SendOutcome Failed(const LinkStatus& status, int sent) {
  return {status.error == LinkError::WrongModel ? 2 : 1, status, sent};
}

// The calculator's variable of the file's name, when it has one.
const CalcVariable* Existing(const std::vector<CalcVariable>& vars, const SendFile& f) {
  for (const auto& v : vars)
    if (v.folder == f.folder && v.name == f.name) return &v;
  return nullptr;
}

// The calculator refused the variable: the name is taken by an archived or
// locked variable, or the memory is full. Its list tells which. (Asked only
// after a refusal: some systems stumble over many listings.)
LinkStatus ExplainRefusal(Calculator& calc, const SendFile& f, const LinkStatus& refused) {
  std::vector<CalcVariable> vars;
  // If the list cannot be read, the original refusal stands. Otherwise an archived or locked
  // variable of the same folder and name gives a Locked message, and anything else is put down to
  // full memory.
  if (!calc.list(vars).ok()) return refused;
  const std::string family = FamilyName(f.family);
  const std::string name = f.folder + "\\" + f.name;
  if (const CalcVariable* old = Existing(vars, f); old && (old->archived || old->locked))
    return {LinkError::Locked,
            "The " + family + " holds " + name + " " + (old->archived ? "archived" : "locked") +
                ", so it cannot be replaced: " + (old->archived ? "unarchive" : "unlock") +
                " it in 2nd VAR-LINK (F1) or delete it, or give the program another name."};
  LinkContext context;
  context.family = f.family;
  context.variable = name;
  return {LinkError::Memory, LinkErrorMessage(LinkError::Memory, context, "")};
}

}  // namespace

// Searches from the end: with programs a and c and a data file b between them, c is the one
// started.
const SendFile* ProgramToRun(const SendRequest& request) {
  for (auto it = request.files.rbegin(); it != request.files.rend(); ++it)
    if (IsProgram(*it)) return &*it;
  return nullptr;
}

std::string CheckSendRequest(const SendRequest& request) {
  if (request.run && !ProgramToRun(request))
    return request.files.empty() ? "--run needs a program file to send and start"
                                 : "--run: none of the files is a program";
  // An empty string means the request can go ahead; with no files, asking for the screen or the
  // list is enough.
  if (request.files.empty() && !request.list && !request.screen) return "no file to send";
  return {};
}

SendOutcome RunSendJob(Calculator& calc, const SendRequest& request, SendReport& report) {
  int sent = 0;
  for (const SendFile& f : request.files) {
    // Connect is asked again before each file, with that file's family.
    LinkStatus s = calc.connect(f.family);
    if (!s.ok()) return Failed(s, sent);
    report.step("Sending " + FileName(f) + " (" + f.folder + "\\" + f.name + ", " +
                std::to_string(f.data.size()) + " bytes) to the " + FamilyName(f.family) + "...");
    const auto start = std::chrono::steady_clock::now();
    // The progress callback is set only around this send and cleared right after, so the later
    // steps report no progress through it.
    calc.onProgress([&report](const Progress& p) { report.progress(p); });
    s = calc.send(f);
    calc.onProgress(nullptr);
    if (s.error == LinkError::Locked) s = ExplainRefusal(calc, f, s);
    if (!s.ok()) return Failed(s, sent);
    ++sent;
    report.done(f.folder + "\\" + f.name + " is on the " + FamilyName(f.family) + " (" +
                std::to_string(f.data.size()) + " bytes in " +
                Seconds(std::chrono::steady_clock::now() - start) + ").");
  }
  // The family of the last file, or none when only the screen or the list was asked for; it is
  // used to connect when no file was sent.
  const std::optional<Family> family =
      request.files.empty() ? std::nullopt : std::optional<Family>(request.files.back().family);
  if (request.run) {
    const SendFile* program = ProgramToRun(request);
    report.step("Starting " + program->folder + "\\" + program->name + "...");
    if (LinkStatus s = calc.run(program->folder, program->name, program->type); !s.ok())
      return Failed(s, sent);
    report.done(program->folder + "\\" + program->name + " is running.");
  }
  if (request.screen) {
    if (request.run) std::this_thread::sleep_for(request.drawPause);
    // Connect was already called for each file sent, so it is called here only for a request
    // without files.
    if (request.files.empty())
      if (LinkStatus s = calc.connect(family); !s.ok()) return Failed(s, sent);
    report.step("Reading the screen...");
    Screenshot shot;
    if (LinkStatus s = calc.screen(shot); !s.ok()) {
      // The calculator answers the link only while it waits: between
      // programs, or while a program waits for a key.
      if (request.run && s.error == LinkError::NotAnswering)
        s.message = "The " + std::string(FamilyName(calc.family())) +
                    " did not send its screen: it does not answer the link while a program runs without "
                    "waiting for a key. Read the screen while the program waits for a key (WaitKey, GetKey) "
                    "or once it has ended.";
      return Failed(s, sent);
    }
    report.screenshot(shot);
    if (!request.screenFile.empty()) {
      std::string error;
      if (!WriteScreenPng(request.screenFile, shot, error)) return {1, {LinkError::Failed, error}, sent};
      report.done("The screen (" + std::to_string(shot.width) + " x " + std::to_string(shot.height) +
                  ") is in " + request.screenFile + ".");
    }
  }
  if (request.list) {
    // Connects only when neither a send nor the screen reading above called connect.
    if (request.files.empty() && !request.screen)
      if (LinkStatus s = calc.connect(family); !s.ok()) return Failed(s, sent);
    std::vector<CalcVariable> vars;
    if (LinkStatus s = calc.list(vars); !s.ok()) return Failed(s, sent);
    report.listed(vars);
  }
  return {0, {}, sent};
}

std::vector<std::string> FormatListing(const std::vector<CalcVariable>& vars) {
  std::vector<std::string> lines;
  for (const auto& v : vars) {
    // An entry with an empty folder is written as its name and a backslash, with no indent or
    // columns.
    std::string line = v.folder.empty() ? v.name + "\\" : v.folder + "\\" + v.name;
    if (v.folder.empty()) {
      lines.push_back(line);
      continue;
    }
    // The name is padded to 19 characters and the type to 6, always with at least one space after
    // each. main\hello of type ASM and 120 bytes becomes "  main\hello", nine spaces, "ASM   " and
    // "120 bytes".
    line.resize(std::max<std::size_t>(line.size() + 1, 19), ' ');
    std::string type = v.typeName.empty() ? "type " + std::to_string(v.type) : v.typeName;
    type.resize(std::max<std::size_t>(type.size() + 1, 6), ' ');
    line = "  " + line + type + std::to_string(v.size) + " bytes";
    if (v.archived) line += "  archived";
    if (v.locked) line += "  locked";
    lines.push_back(line);
  }
  return lines;
}

}  // namespace zub::link
