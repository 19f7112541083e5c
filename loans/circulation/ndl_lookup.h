// The ISBN lookup of a borrowed item at the national library's search
// service (SRU, DC-NDL records): the request, the cutting of the answer into
// records by its markers, and the title and class number of the chosen
// record. The pure steps take texts; only LookupIsbnNdl fetches.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/web/build_check.h"
#include "runtime/services/operation_log.h"

namespace loans {

// The installation setting naming the service is the runtime's.
using runtime::kNdlHostVariable;

inline constexpr int kNdlFound = 1;
inline constexpr int kNdlEmptyRecord = -2;
inline constexpr int kNdlNoRecord = -7;
inline constexpr int kNdlNoAnswer = -8;
inline constexpr int kNdlMaxRecords = 5;

// What one lookup found; a fresh value for every call.
struct NdlLookup {
  int result = kNdlNoAnswer;
  std::u16string title;
  std::u16string classNumber;
  std::array<std::u16string, kNdlMaxRecords> records;  // the kept records in answer order
  int recordCount = 0;
};

// <base>/api/sru?operation=searchRetrieve&query=isbn=<isbn>&recordSchema=dcndl&onlyBib=true,
// the ISBN percent-encoded (ASCII letters and digits as they are), so it
// can add no query key.
std::u16string NdlSearchAddress(std::u16string_view isbn);

// "&quot;" removed, "&gt;" and "&lt;" made ">" and "<", CR and LF removed,
// in this order; every other entity ("&amp;") stays.
std::u16string UnescapeXmlText(std::u16string_view text);

// Cuts the answer into records between "<recordData>" (20 characters after
// its "<") and "</recordData>", keeping up to five that are no DAISY,
// braille, sound-recording or electronic edition. The count kept, or -1 for
// an empty text.
int SplitSruRecords(std::u16string_view text, NdlLookup& lookup);

// The title (dcterms:title, else the rdf:value of dc:title) and the NDC
// class of a record into `lookup`: the entities left in the title decoded
// until none is left, its blanks made U+3000, then title and class stored
// as free text (no comma, quote or control character stays). 1, also when
// either stays empty; -2 for an empty record.
int ParseDcndlRecord(std::u16string_view record, NdlLookup& lookup);

// The whole lookup: the request, the answer read whatever its status, the
// last kept record parsed. -8 when no answer came (a transfer that broke
// after the connection was made also writes {8, "001", "808",
// "Web検索エラー", <address>} to `log`), -7 without a kept record, else the
// parse's result.
NdlLookup LookupIsbnNdl(std::u16string_view isbn, const runtime::OperationLog& log);

}  // namespace loans
