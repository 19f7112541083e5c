// The tagged field text of the catalogue records: items "," "$" tag [digit]
// value, first ",$v" with the number, last ",$$". Assembly for writers and
// the two ways of splitting that readers use. No file access here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

struct TaggedField {
  char16_t tag = 0;       // case-sensitive tag letter
  int number = 0;         // 1..4 after T, t, A, a; 0 when absent
  std::u16string value;

  bool operator==(const TaggedField&) const = default;
};

// T, t, A and a take a field number 1..4 after the letter; for other tags a
// digit there belongs to the value ("$p2019").
bool TagTakesNumber(char16_t tag);

// The control characters U+0000..U+001F of a stored value: a tab, a CR, a
// LF and a CR LF pair each become one U+3000; every other one (NUL
// included) is dropped. No stored value can then end a field, a line or a
// record. Every writer of records, settings lines and log lines uses it.
std::u16string WithoutControls(std::u16string_view value);

// A whole record text as the record writer stores it: WithoutControls, and
// U+0020 as U+3000 (its commas are the record's own separators).
std::u16string StoredRecordText(std::u16string_view text);

// A value made safe for a record: StoredRecordText, and "," as "，", so
// neither way of splitting can cut it.
std::u16string RecordValue(std::u16string_view value);
// ",$" + tag (letter and optional digit, e.g. u"T1") + RecordValue(value).
// Every writer of this system assembles its items through this.
std::u16string FieldItem(std::u16string_view tag, std::u16string_view value);
// The same item appended to `text`, for writers that assemble many.
void AppendFieldItem(std::u16string& text, std::u16string_view tag, std::u16string_view value);

// Assembles a record text: ",$v" n, the items in order, ",$$".
class RecordTextBuilder {
 public:
  explicit RecordTextBuilder(int32_t registrationNumber);
  RecordTextBuilder& Add(std::u16string_view tag, std::u16string_view value);
  // The finished text with ",$$" at its end.
  std::u16string Text() const;

 private:
  std::u16string text_;
};

// (a) The comma-text rule over the whole record text (commas and blanks
// separate); every piece that begins with "$" is an item, "$$" excluded.
std::vector<TaggedField> SplitByCommaText(std::u16string_view recordText);
// (b) The marker ",$": the tag follows it, the value runs to the next ",$"
// (the last one to ",$$"); the end marker ends the walk.
std::vector<TaggedField> SplitByMarker(std::u16string_view recordText);

// First field with the tag (and number, when number >= 0); null when none.
const TaggedField* FindField(const std::vector<TaggedField>& fields, char16_t tag, int number = -1);

// A record is registered when ",$v" lies within its first 50 units.
bool IsRegisteredText(std::u16string_view recordText);

}  // namespace runtime
