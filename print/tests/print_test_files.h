// Small file and window helpers the print tests share.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace print_tests {

// Whether a program of that name lies on PATH.
inline bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / program)) return true;
  }
  return false;
}

// A file's bytes; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines a command prints on the X display `display` (":7").
inline std::vector<std::string> DisplayLines(const std::string& display, const std::string& command) {
  std::vector<std::string> lines;
  FILE* out = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
  if (!out) return lines;
  char line[1024];
  while (fgets(line, sizeof line, out)) lines.emplace_back(line, strcspn(line, "\n"));
  pclose(out);
  return lines;
}

// Every window with a name, by id: xdotool's own name search misses names
// in Japanese, so the names are matched here.
inline std::vector<std::pair<std::string, std::string>> NamedWindows(const std::string& display) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const std::string& id : DisplayLines(display, "xdotool search --name ."))
    for (const std::string& name : DisplayLines(display, "xdotool getwindowname " + id)) named.emplace_back(id, name);
  return named;
}

// The windows whose name matches (a regular expression over its UTF-8).
inline std::vector<std::string> WindowsNamed(const std::string& display, const std::string& name) {
  const std::regex pattern(name);
  std::vector<std::string> ids;
  for (const auto& [id, title] : NamedWindows(display))
    if (std::regex_search(title, pattern)) ids.push_back(id);
  return ids;
}

// Every named window, a line each, for a failure's message.
inline std::string WindowNames(const std::string& display) {
  std::string names;
  for (const auto& [id, title] : NamedWindows(display)) names += title + "\n";
  return names;
}

}  // namespace print_tests
