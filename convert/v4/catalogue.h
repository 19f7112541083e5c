// The V4 catalogue texts rebuilt for this version, without file access:
// the number a text names, the date and per-library lookups, the two
// rebuilds and the cut of a text that outgrows its record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/core/library_lists.h"

namespace convert::v4 {

// The number text behind the first ",$v": at most 15 units, cut before the
// first ","; empty without ",$v".
std::u16string PickV4RecordNumber(std::u16string_view text);
// The decimal value of the leading digits (0 without any, capped so that
// no text overflows).
int32_t LeadingNumber(std::u16string_view text);

// yyyymmdd of "2017.12.3", "2017/12/3", "20171203"; "2017/1" gives day 0.
int32_t ParseDateNumber(std::u16string_view text);

// Kinds 0 expense items, 1 shops, 2 acquisition types, 3 material types,
// 4 shelves, 5 separate shelving. The name (behind the first ":", else the
// first ";") is looked up as the detection added it; a code 1..199 gives
// "code:name", any other match or none the name alone. 0, -1 empty text,
// -2 empty name, -3 unknown kind.
int LookupLibraryCode(const LibraryLists& lists, int kind, std::u16string_view text, std::u16string& recoded);

// The affiliation prefix "0a:", "0b:" or code + ":" of the entry whose
// name is the text, else of the first whose name contains it. 0 for a code
// 1..199, 1 for a text holding ":" or ";", -1 empty, -2 otherwise.
int LookupLocationCode(const LibraryLists& lists, std::u16string_view text, std::u16string& prefix);

// The rebuilt texts (",$v" .. ",$$", without the record's head): the items
// between the markers, "_" and "＿" removed, each assembled again through
// runtime::FieldItem. The holdings items are recoded from the lists, and
// the missing affiliation, acquisition and material defaults stand before
// the third item of a text of at least three. Empty when the text has no
// item.
std::u16string RebuildBibText(std::u16string_view old);
std::u16string RebuildHoldingText(const LibraryLists& lists, std::u16string_view old);

// Drops whole items from the end (never the ",$v" item) until the text,
// with its ",$$", holds at most `capacity` units; true when it did.
bool ShortenToFit(std::u16string& text, size_t capacity);

}  // namespace convert::v4
