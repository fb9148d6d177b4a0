// What zubsend and zubide do over the link: send files, start the program,
// read the screen back, list the calculator's variables, in that order.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "send/calculator.h"
#include "send/send_file.h"

namespace zub::link {

struct SendRequest {
  std::vector<SendFile> files;  // read and checked before the cable is opened
  bool run = false;             // start the last program sent
  bool screen = false;          // read the screen at the end
  std::string screenFile;       // and save it there as PNG (empty: do not save)
  bool list = false;            // list the folders and variables at the end
  // Between starting the program and reading the screen, so that it has drawn.
  std::chrono::milliseconds drawPause{1000};
};

// The problem with a request before any cable is opened (--run without a
// program to start), or empty.
std::string CheckSendRequest(const SendRequest& request);

// Told what the job does as it does it (on the job's thread).
class SendReport {
 public:
  virtual ~SendReport() = default;
  virtual void step(const std::string& /*text*/) {}  // "Sending hello.89z ..."
  virtual void progress(const Progress& /*p*/) {}
  virtual void done(const std::string& /*text*/) {}  // a step's result
  virtual void listed(const std::vector<CalcVariable>& /*vars*/) {}
  virtual void screenshot(const Screenshot& /*screen*/) {}
};

struct SendOutcome {
  int exitStatus = 0;  // 0 done, 1 the link failed, 2 a file for the other model
  LinkStatus status;   // the first failure
  int sent = 0;        // files the calculator holds now
};

SendOutcome RunSendJob(Calculator& calc, const SendRequest& request, SendReport& report);

// "main\hello  ASM  237 bytes  archived" lines for a listing.
std::vector<std::string> FormatListing(const std::vector<CalcVariable>& vars);

// The program a request starts: the last file sent that is a program.
const SendFile* ProgramToRun(const SendRequest& request);

}  // namespace zub::link
