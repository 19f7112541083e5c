// What a whole program run left in its transcript, for tests that start a
// program headless with a script. Test support only.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

namespace testkit {

struct ProgramRun {
  int exitCode = -1000;
  std::vector<std::string> transcript;
  // Lines of the transcript holding every fragment.
  int Count(std::initializer_list<std::string> fragments) const {
    int n = 0;
    for (const std::string& l : transcript) {
      bool all = true;
      for (const std::string& f : fragments) all = all && l.find(f) != std::string::npos;
      n += all;
    }
    return n;
  }
  bool Has(std::initializer_list<std::string> fragments) const { return Count(fragments) > 0; }
  // A message box with this text (as the transcript writes it).
  bool Shown(const std::string& text) const { return Has({"\"event\":\"message\"", "\"text\":\"" + text + "\""}); }
  bool Errors() const { return Has({"\"event\":\"error\""}); }
  // A `state` line of the main form's control showing every fragment.
  bool State(const std::string& control, std::initializer_list<std::string> fragments) const {
    for (const std::string& l : transcript) {
      if (l.find("\"event\":\"state\"") == std::string::npos) continue;
      if (l.find("\"control\":\"" + control + "\"") == std::string::npos) continue;
      bool all = true;
      for (const std::string& f : fragments) all = all && l.find(f) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
};

}  // namespace testkit
