// The transcript of a headless or scripted run: one JSON object per line,
// appended in order and flushed at once, so a checker can read what the
// program showed, started and opened even when it is killed.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/ui/application.h"

namespace ui {

class Transcript {
 public:
  // Appends to the file; Ok() is false when it cannot be opened.
  explicit Transcript(const std::string& hostPath);
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;
  bool Ok() const { return file_ != nullptr; }

  void RecordMessage(const MessageRecord& m);
  // mode: "wait", "nowait" or "overlay".
  void RecordSpawn(std::u16string_view mode, std::u16string_view program, std::u16string_view args);
  void RecordOpen(std::u16string_view target, std::u16string_view verb);
  void RecordModal(std::u16string_view form, int result);
  void RecordExit(int code);
  // The system asked for the close ({"event":"closerequest"}).
  void RecordCloseRequest();
  void RecordError(std::u16string_view text);
  // A whole line made by state_line.h.
  void RecordState(const std::string& line) { WriteLine(line); }

 private:
  void WriteLine(const std::string& json);
  std::FILE* file_ = nullptr;
};

// A JSON string literal of UTF-16 text, quotes included: UTF-8, with
// quotes, backslashes and control characters escaped.
std::string JsonString(std::u16string_view text);

}  // namespace ui
