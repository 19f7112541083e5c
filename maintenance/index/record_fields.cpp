/*
 * Reads the tagged comma text of a basic or a local record into one IndexRecordFields. Each piece
 * of the split text becomes an Item, and a switch on its tag stores the value in a field, adds it
 * to the free text, or does both; IndexItems decides about most of the free text. Neither parser
 * clears the fields first. The local record is laid over what the basic one left, its class
 * replacing class2, so ClearRecordFields has to run between one catalogue record and the next.
 */
#include "maintenance/index/record_fields.h"

#include <vector>

#include "platform/text/comma_text.h"
#include "platform/text/search.h"

namespace maintenance::index {
namespace {

constexpr std::u16string_view kClassKeywordMark = u"分類キーワード:";
constexpr std::u16string_view kContentsMark = u"《内容》";

bool IsRecordText(std::u16string_view text) {
  const int at = text::Pos(u",$v", text);
  return at >= 1 && at <= 50;
}

// The tag at unit 2, the value from unit 3; for A, T, a and t a digit 1 to 4
// at unit 3 is the field number and the value starts at unit 4.
struct Item {
  char16_t tag = 0;
  int number = 0;
  std::u16string_view value;
};

// With numbered set, "$T1ab" gives tag T, number 1 and value "ab", while "$T5ab" gives number 0
// and value "5ab". The value is a view into the argument, so the piece must outlive the Item.
Item ReadItem(std::u16string_view item, bool numbered) {
  Item out;
  // A piece this short, such as an empty one, keeps tag 0, which matches no case in either parser.
  if (item.size() < 2) return out;
  out.tag = item[1];
  out.value = item.substr(2);
  if (numbered && !out.value.empty() && out.value[0] >= u'1' && out.value[0] <= u'4') {
    out.number = out.value[0] - u'0';
    out.value = out.value.substr(1);
  }
  return out;
}

bool IsNumberedTag(char16_t tag) { return tag == u'A' || tag == u'T' || tag == u'a' || tag == u't'; }

// The slash goes in front, so "ab" and "cd" make "/ab/cd". An empty value still adds its slash.
void Append(IndexRecordFields& fields, std::u16string_view value) {
  fields.freeText += u'/';
  fields.freeText += value;
}

// The two class values that the index writes as the general classes.
void MapGeneralClass(std::u16string& value) {
  if (value == u"E726.6") {
    value = u"726.6";
  } else if (value == u"C779.8") {
    value = u"779.8";
  }
}

}  // namespace

void ClearRecordFields(IndexRecordFields& fields) {
  // Emptied in place, so each value's buffer serves the next record.
  static_assert(sizeof(IndexRecordFields) == 24 * sizeof(std::u16string), "a value missing below");
  // The sixteen values here and the two arrays of four below make up the 24 in the assertion. A
  // string added to the struct stops the build until that number is raised, and it needs its own
  // clear as well.
  for (std::u16string* value :
       {&fields.title1, &fields.title2, &fields.titleReading1, &fields.titleReading2, &fields.series,
        &fields.seriesReading, &fields.class1, &fields.class2, &fields.originalTitle, &fields.nationalNumber,
        &fields.isbn, &fields.janCode, &fields.classKeywordNote, &fields.ledgerNumber, &fields.acceptanceDate,
        &fields.freeText}) {
    value->clear();
  }
  for (std::u16string& value : fields.author) value.clear();
  for (std::u16string& value : fields.authorReading) value.clear();
}

int ParseIndexBasicRecord(std::u16string_view text, const IndexItems& items, IndexRecordFields& fields) {
  if (!IsRecordText(text)) return -1;
  for (const std::u16string& raw : text::SplitCommaText(text)) {
    // Only the four numbered tags give up a leading digit. A class "$b210" has to stay "210" and
    // not become number 2 with "10".
    const Item item = ReadItem(raw, raw.size() >= 2 && IsNumberedTag(raw[1]));
    switch (item.tag) {
      case u'T':
        // The free text takes a title of any number, while only numbers 1 and 2 have a field of
        // their own.
        if (items[kItemTitle]) Append(fields, item.value);
        if (item.number == 1) fields.title1 = item.value;
        if (item.number == 2) fields.title2 = item.value;
        break;
      case u't':
        if (items[kItemTitleReading]) Append(fields, item.value);
        if (item.number == 1) fields.titleReading1 = item.value;
        if (item.number == 2) fields.titleReading2 = item.value;
        break;
      case u'S':
        if (items[kItemSeries]) Append(fields, item.value);
        fields.series = item.value;
        break;
      case u's':
        if (items[kItemSeriesReading]) Append(fields, item.value);
        fields.seriesReading = item.value;
        break;
      case u'A':
        // Number 0 means that no digit from 1 to 4 followed the tag. Such an author is dropped,
        // which keeps the array index within 0 to 3.
        if (item.number > 0) fields.author[item.number - 1] = item.value;
        break;
      case u'a':
        if (item.number > 0) fields.authorReading[item.number - 1] = item.value;
        break;
      case u'K':
        if (items[kItemSubject]) Append(fields, item.value);
        break;
      case u'k':
        if (items[kItemSubjectReading]) Append(fields, item.value);
        break;
      case u'N':
        if (items[kItemContents]) {
          // Copied because the mark is cut out of the middle of the value. Only the first mark
          // goes; the text on both sides of it is joined.
          std::u16string value(item.value);
          const size_t at = value.find(kContentsMark);
          if (at != std::u16string::npos) value.erase(at, kContentsMark.size());
          Append(fields, value);
        }
        break;
      case u'P':
        if (items[kItemPublisher]) Append(fields, item.value);
        break;
      case u'I':
        if (items[kItemWorks]) Append(fields, item.value);
        break;
      case u'W':
        if (items[kItemAuthorDetail]) Append(fields, item.value);
        break;
      case u'D':
        if (items[kItemNote]) Append(fields, item.value);
        break;
      case u'J':
        fields.originalTitle = item.value;
        break;
      case u'L':
        fields.nationalNumber = item.value;
        break;
      case u'i':
        fields.isbn = item.value;
        break;
      case u'j':
        fields.janCode = item.value;
        break;
      // The first class goes to class1 and each later one overwrites class2, so classes 1, 2 and 3
      // leave 1 and 3. This relies on class1 having been cleared after the previous record.
      case u'b':
        (fields.class1.empty() ? fields.class1 : fields.class2) = item.value;
        break;
      case u'm':
        fields.classKeywordNote = item.value;
        // Added whatever the item choices are; a note without keywords adds a bare slash.
        Append(fields, ExtractClassKeywords(item.value));
        break;
      default:
        break;
    }
  }
  // A lone second title moves up, and the swap leaves title2 empty, so the same title is not held
  // twice.
  if (fields.title1.empty() && !fields.title2.empty()) fields.title1.swap(fields.title2);
  if (fields.titleReading1.empty() && !fields.titleReading2.empty()) {
    fields.titleReading1.swap(fields.titleReading2);
  }
  if (fields.class1.empty() && !fields.class2.empty()) fields.class1 = fields.class2;
  MapGeneralClass(fields.class1);
  return 0;
}

int ParseIndexLocalRecord(std::u16string_view text, const IndexItems& items, IndexRecordFields& fields) {
  if (!IsRecordText(text)) return -1;
  bool ledger = false, extra = false, cls = false, date = false;
  for (const std::u16string& raw : text::SplitCommaText(text)) {
    // No tag read here is numbered. A date "2020/4/1" would lose its first 2 if the digit were
    // taken as a field number.
    const Item item = ReadItem(raw, false);
    switch (item.tag) {
      case u'G':
        fields.ledgerNumber = item.value;
        ledger = true;
        break;
      case u'O':
        if (items[kItemExtraData]) Append(fields, item.value);
        // Set even when the item is switched off, because the flag records that the tag was met
        // and the early stop below waits for it.
        extra = true;
        break;
      case u'b':
        fields.class2 = item.value;
        MapGeneralClass(fields.class2);
        cls = true;
        break;
      case u'u':
        fields.acceptanceDate = item.value;
        date = true;
        break;
      default:
        break;
    }
    // Nothing else in the record is wanted once the four tags have been met. Until then a repeated
    // G, b or u overwrites the earlier value.
    if (ledger && extra && cls && date) break;
  }
  return 0;
}

std::u16string ExtractClassKeywords(std::u16string_view text) {
  const size_t mark = text.find(kClassKeywordMark);
  if (mark == std::u16string_view::npos) return {};
  // The limit is applied before the search, so a "//" has to lie wholly within these 500 units to
  // count. "分類キーワード:ab//cd" gives "ab".
  const std::u16string_view rest = text.substr(mark + kClassKeywordMark.size(), 500);
  const size_t end = rest.find(u"//");
  if (end == std::u16string_view::npos) return {};
  return std::u16string(rest.substr(0, end));
}

}  // namespace maintenance::index
