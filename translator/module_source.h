// Where a compilation reads its module texts from: files on the command line,
// editor windows in the desktop environment.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zub {

class ModuleSource {
 public:
  virtual ~ModuleSource() = default;
  virtual std::size_t count() const = 0;
  // The module's name as messages show it (its file name).
  virtual std::string name(std::size_t index) const = 0;
  // Called before text(): an editor saves its caret and validates its text.
  virtual void beforeRead(std::size_t /*index*/) {}
  // The module's text; lines end with CR LF or LF.
  virtual std::string text(std::size_t index) = 0;
  // Called after text(): an editor restores its caret.
  virtual void afterRead(std::size_t /*index*/) {}
};

// Modules held in memory: a name and a text each.
class TextModules : public ModuleSource {
 public:
  struct Module {
    std::string name;
    std::string text;
  };
  TextModules() = default;
  explicit TextModules(std::vector<Module> modules) : modules_(std::move(modules)) {}
  void add(std::string name, std::string text) { modules_.push_back({std::move(name), std::move(text)}); }
  std::size_t count() const override { return modules_.size(); }
  std::string name(std::size_t index) const override { return modules_[index].name; }
  std::string text(std::size_t index) override { return modules_[index].text; }

 private:
  std::vector<Module> modules_;
};

}  // namespace zub
