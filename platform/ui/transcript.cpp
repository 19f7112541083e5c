/*
 * Turns the events of a run into JSON lines. The Record methods build each object by joining
 * literals, with text quoted through JsonString, and hand it to WriteLine, the one place that
 * writes to the file. Keys and their order exist only in these literals, so editing one changes
 * what a reader of the transcript must parse.
 */
#include "platform/ui/transcript.h"

#include "platform/text/unicode.h"

namespace ui {

std::string JsonString(std::u16string_view text) {
  std::string utf8 = text::ToUtf8(text);
  std::string out = "\"";
  // Unsigned, so UTF-8 bytes from 0x80 up stay above 0x20 and pass through unchanged; as negative
  // chars they would be taken for control characters.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          static const char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// "e": close-on-exec, so no program started from here inherits the file.
Transcript::Transcript(const std::string& hostPath) : file_(std::fopen(hostPath.c_str(), "abe")) {}

Transcript::~Transcript() {
  if (file_) std::fclose(file_);
}

// Without an open file the record is dropped silently, so callers need not test Ok() first.
void Transcript::WriteLine(const std::string& json) {
  if (!file_) return;
  std::fputs(json.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void Transcript::RecordMessage(const MessageRecord& m) {
  WriteLine("{\"event\":\"message\",\"caption\":" + JsonString(m.caption) + ",\"text\":" + JsonString(m.text) +
            ",\"buttons\":" + JsonString(ButtonsName(m.buttons)) + ",\"icon\":" + JsonString(IconName(m.icon)) +
            ",\"answer\":" + JsonString(AnswerName(m.answer)) + "}");
}

void Transcript::RecordSpawn(std::u16string_view mode, std::u16string_view program, std::u16string_view args) {
  WriteLine("{\"event\":\"spawn\",\"mode\":" + JsonString(mode) + ",\"program\":" + JsonString(program) +
            ",\"args\":" + JsonString(args) + "}");
}

void Transcript::RecordOpen(std::u16string_view target, std::u16string_view verb) {
  WriteLine("{\"event\":\"open\",\"target\":" + JsonString(target) + ",\"verb\":" + JsonString(verb) + "}");
}

void Transcript::RecordModal(std::u16string_view form, int result) {
  // The result is written as a string even when it is the program's own number: 100 becomes "100".
  WriteLine("{\"event\":\"modal\",\"form\":" + JsonString(form) + ",\"result\":" +
            JsonString(ModalResultName(result)) + "}");
}

void Transcript::RecordExit(int code) { WriteLine("{\"event\":\"exit\",\"code\":" + std::to_string(code) + "}"); }

void Transcript::RecordCloseRequest() { WriteLine("{\"event\":\"closerequest\"}"); }

void Transcript::RecordError(std::u16string_view text) {
  WriteLine("{\"event\":\"error\",\"text\":" + JsonString(text) + "}");
}

}  // namespace ui
