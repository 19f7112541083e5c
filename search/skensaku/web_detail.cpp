/*
 * Carries a lookup result into a form's controls through one table that pairs each result member
 * with a control name, so clearing and filling walk the same list. Filling clears first, then sets
 * the values, then the ISBN as typed. Opening the book page stands apart: it works from the
 * field's text alone and needs no earlier lookup.
 */
#include "search/skensaku/web_detail.h"

#include "platform/shell/open.h"
#include "platform/ui/control.h"

namespace search::skensaku {

namespace {

struct LookupField {
  std::u16string BookLookupResult::*value;
  std::u16string_view control;
};

constexpr LookupField kShownFields[] = {
    {&BookLookupResult::title, u"EbookN"},
    {&BookLookupResult::titleReading, u"EbookY"},
    {&BookLookupResult::author, u"EwriterN"},
    {&BookLookupResult::series, u"EsrN"},
    {&BookLookupResult::publisher, u"EpubN"},
    {&BookLookupResult::publicationDate, u"EpubY"},
    {&BookLookupResult::pages, u"Epage"},
    {&BookLookupResult::size, u"Esize"},
    {&BookLookupResult::isbn, u"Eisbn"},
    {&BookLookupResult::nationalBibliographyNumber, u"Ezenkoku"},
    {&BookLookupResult::bookId, u"EsyosiID"},
    {&BookLookupResult::description, u"Mnaiyou"},
    {&BookLookupResult::contents, u"Msyuuroku"},
    {&BookLookupResult::classification, u"Ebunrui"},
    {&BookLookupResult::price, u"Eteika"},
};

// 書名２, 書名２ヨミ, シリーズヨミ, 著者2, 著者ヨミ, 著者2ヨミ, 版別, 一般注記, 著者詳細.
constexpr std::u16string_view kEmptiedFields[] = {u"Ebook2N", u"Ebook2Y", u"EsrY",    u"Ewriter2N", u"EwriterY",
                                                  u"Ewriter2Y", u"Ehanb", u"Mtyuuki", u"Mtyosya"};

// A form without a control of that name is passed over silently, so a wrong name in the tables
// shows only as a field that does not change.
void SetField(ui::Form& dialog, std::u16string_view name, std::u16string_view text) {
  if (ui::Control* c = dialog.FindControl(name)) c->SetCaption(text);
}

}  // namespace

void ClearBookLookupFields(ui::Form& dialog) {
  for (const LookupField& f : kShownFields) SetField(dialog, f.control, u"");
  for (std::u16string_view name : kEmptiedFields) SetField(dialog, name, u"");
}

void ShowBookLookupResult(ui::Form& dialog, const BookLookupResult& result, std::u16string_view typed) {
  // The loop below does not touch kEmptiedFields; without this call a second title or author left
  // from the previous book would stand beside the new one.
  ClearBookLookupFields(dialog);
  for (const LookupField& f : kShownFields) SetField(dialog, f.control, result.*f.value);
  SetField(dialog, u"Lkeyword", typed);
}

int OpenBookPageOfField(std::u16string_view isbnField) {
  const std::u16string address = BookPageAddressOfField(isbnField);
  if (address.empty()) return 1;
  return shell::Open(address, u"Open");
}

}  // namespace search::skensaku
