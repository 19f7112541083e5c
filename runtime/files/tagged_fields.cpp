/*
 * Builds and takes apart record texts, which are runs of items made of `,$`, a tag, for some tags
 * a digit, and a value. Values are cleaned on the way in: controls go, and spaces and commas
 * become full-width, so no value can hold the comma that starts an item. Two splitters read the
 * items back, and both leave the tag and number to ParseItem.
 */
#include "runtime/files/tagged_fields.h"

#include "platform/text/comma_text.h"

namespace runtime {

namespace {

// Tag (and field number) at the start of `item` (text after "$").
TaggedField ParseItem(std::u16string_view item) {
  TaggedField f;
  if (item.empty()) return f;
  f.tag = item[0];
  size_t valueAt = 1;
  // For a numbered tag, T2abc gives number 2 and value abc, while T5abc keeps the default number
  // and the value 5abc.
  if (TagTakesNumber(f.tag) && item.size() > 1 && item[1] >= u'1' && item[1] <= u'4') {
    f.number = item[1] - u'0';
    valueAt = 2;
  }
  f.value = std::u16string(item.substr(valueAt));
  return f;
}

}  // namespace

bool TagTakesNumber(char16_t tag) { return tag == u'T' || tag == u't' || tag == u'A' || tag == u'a'; }

std::u16string WithoutControls(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c >= 0x20) {
      out += c;
    } else if (c == u'\t' || c == u'\n') {
      out += u'\u3000';
    } else if (c == u'\r') {
      out += u'\u3000';
      if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;  // one break, one blank
    }
  }
  return out;
}

// Commas stay, since this takes whole record texts whose commas separate the items; RecordValue
// replaces them in a single value.
std::u16string StoredRecordText(std::u16string_view text) {
  std::u16string out = WithoutControls(text);
  for (char16_t& c : out) {
    if (c == u' ') c = u'\u3000';
  }
  return out;
}

std::u16string RecordValue(std::u16string_view value) {
  std::u16string out = StoredRecordText(value);
  for (char16_t& c : out) {
    if (c == u',') c = u'\uFF0C';
  }
  return out;
}

std::u16string FieldItem(std::u16string_view tag, std::u16string_view value) {
  std::u16string item = u",$";
  item += tag;
  item += RecordValue(value);
  return item;
}

void AppendFieldItem(std::u16string& text, std::u16string_view tag, std::u16string_view value) {
  // Cleaning never lengthens a value, so this is room enough for the item.
  text.reserve(text.size() + 2 + tag.size() + value.size());
  text += u",$";
  text += tag;
  // RecordValue in one walk: runs of plain units go in whole.
  size_t i = 0;
  // The result must stay equal to FieldItem's, so a change to the cleaning in WithoutControls,
  // StoredRecordText or RecordValue has to be made here as well. Other control characters match no
  // branch and are dropped.
  while (i < value.size()) {
    size_t run = i;
    while (run < value.size() && value[run] > u' ' && value[run] != u',') ++run;
    text.append(value.data() + i, run - i);
    if (run == value.size()) break;
    const char16_t c = value[run];
    i = run + 1;
    if (c == u',') {
      text += u'\uFF0C';
    } else if (c == u' ' || c == u'\t' || c == u'\n') {
      text += u'\u3000';
    } else if (c == u'\r') {
      text += u'\u3000';
      if (i < value.size() && value[i] == u'\n') ++i;  // one break, one blank
    }
  }
}

RecordTextBuilder::RecordTextBuilder(int32_t registrationNumber) {
  for (char c : std::to_string(registrationNumber)) text_ += static_cast<char16_t>(c);
  text_ = u",$v" + text_;
}

RecordTextBuilder& RecordTextBuilder::Add(std::u16string_view tag, std::u16string_view value) {
  text_ += FieldItem(tag, value);
  return *this;
}

// The end mark goes on a copy, so more fields can be added after a call.
std::u16string RecordTextBuilder::Text() const { return text_ + u",$$"; }

std::vector<TaggedField> SplitByCommaText(std::u16string_view recordText) {
  std::vector<TaggedField> fields;
  for (const std::u16string& piece : text::SplitCommaText(recordText)) {
    // Drops pieces without a tag and the end mark `$$`, but goes on after it, where SplitByMarker
    // stops.
    if (piece.size() < 2 || piece[0] != u'$' || piece[1] == u'$') continue;
    fields.push_back(ParseItem(std::u16string_view(piece).substr(1)));
  }
  return fields;
}

std::vector<TaggedField> SplitByMarker(std::u16string_view recordText) {
  std::vector<TaggedField> fields;
  constexpr std::u16string_view kMarker = u",$";
  size_t at = recordText.find(kMarker);
  while (at != std::u16string_view::npos) {
    const size_t itemAt = at + kMarker.size();
    // The length test must come first, as a text may end right after a marker. In `,$v12,$$` the
    // first pass yields v12 and the second meets `$` at index 7 and ends.
    if (itemAt >= recordText.size() || recordText[itemAt] == u'$') break;
    size_t next = recordText.find(kMarker, itemAt);
    const size_t end = next == std::u16string_view::npos ? recordText.size() : next;
    fields.push_back(ParseItem(recordText.substr(itemAt, end - itemAt)));
    at = next;
  }
  return fields;
}

const TaggedField* FindField(const std::vector<TaggedField>& fields, char16_t tag, int number) {
  for (const TaggedField& f : fields) {
    // A negative number matches any field number, and the first match in text order wins.
    if (f.tag == tag && (number < 0 || f.number == number)) return &f;
  }
  return nullptr;
}

bool IsRegisteredText(std::u16string_view recordText) {
  // The marker must lie wholly within the first 50 units; a shorter text is simply searched to its
  // end.
  return recordText.substr(0, 50).find(u",$v") != std::u16string_view::npos;
}

}  // namespace runtime
