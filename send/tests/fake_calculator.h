// A calculator stand-in for tests of what goes over the link: it records
// the operations asked of it and answers as it is told.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "send/calculator.h"

namespace zub::link::fakes {

class FakeCalculator : public Calculator {
 public:
  Family answers = Family::TI89;            // the family on the cable
  std::map<std::string, LinkStatus> fails;  // operation name -> its failure
  std::vector<CalcVariable> vars;           // what list() gives
  Screenshot shot{160, 100, std::vector<std::uint8_t>(160 * 100, 0)};
  std::vector<std::string> calls;  // "connect 89", "send main\hello", ...
  int progressSteps = 4;           // progress reports a send makes

  Family family() const override { return family_; }

  LinkStatus connect(std::optional<Family> family) override {
    calls.push_back(std::string("connect ") + (family ? (*family == Family::TI89 ? "89" : "92") : "any"));
    if (auto s = failure("connect"); !s.ok()) return s;
    if (family && *family != answers) return {LinkError::WrongModel, "wrong model"};
    family_ = answers;
    return {};
  }
  LinkStatus list(std::vector<CalcVariable>& out) override {
    calls.push_back("list");
    out = vars;
    return failure("list");
  }
  LinkStatus send(const SendFile& file) override {
    calls.push_back("send " + file.folder + "\\" + file.name);
    for (int i = 1; i <= progressSteps && progress_; ++i) {
      if (cancelled_) return {LinkError::Cancelled, "Cancelled."};
      progress_({file.data.size() * unsigned(i) / unsigned(progressSteps), file.data.size(), 1000});
    }
    if (auto s = failure("send"); !s.ok()) return s;
    vars.push_back({file.folder, file.name, file.type, "ASM", false, false, std::uint32_t(file.data.size())});
    return {};
  }
  LinkStatus run(const std::string& folder, const std::string& name, std::uint8_t) override {
    calls.push_back("run " + folder + "\\" + name);
    return failure("run");
  }
  LinkStatus screen(Screenshot& out) override {
    calls.push_back("screen");
    out = shot;
    return failure("screen");
  }

 private:
  LinkStatus failure(const std::string& op) const {
    const auto it = fails.find(op);
    return it == fails.end() ? LinkStatus{} : it->second;
  }
  Family family_ = Family::TI89;
};

}  // namespace zub::link::fakes
