// The seven per-library code tables a converter holds while it runs: the
// panel shows and edits them, the detection extends them and the catalogue
// conversion looks its texts up in them, always in this one model. Shops
// are records of the shown short text and the whole saved line, so a MISE
// line of one field is kept, saved back and never taken by another delete.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/string_list.h"

namespace convert {

enum class Source;

// The code tables, in the order the V4 converter reads them.
enum class CodeTable { kHimoku, kShop, kUkeire, kSiryou, kSyozoku, kBetu, kTana };
inline constexpr CodeTable kAllTables[] = {CodeTable::kHimoku, CodeTable::kShop,    CodeTable::kUkeire,
                                           CodeTable::kSiryou, CodeTable::kSyozoku, CodeTable::kBetu,
                                           CodeTable::kTana};

// The line a shop made in the converter gets behind its code and name.
inline constexpr std::u16string_view kNewShopTail = u",0,0:税と一括計算,1:四捨五入";

struct ShopRecord {
  bool shown = true;       // false for a line of fewer than two fields
  std::u16string text;     // code,name as LBmise shows it
  std::u16string line;     // the whole MISE line
};

class LibraryLists {
 public:
  explicit LibraryLists(Source source);

  // The list of a table other than shops (the mutable one drops the
  // table's name index).
  text::StringList& List(CodeTable table);
  const text::StringList& List(CodeTable table) const;
  // What a table's panel list shows (shops: the short texts).
  std::vector<std::u16string> Shown(CodeTable table) const;

  std::vector<ShopRecord>& Shops() {
    index_[1].valid = false;
    return shops_;
  }
  const std::vector<ShopRecord>& Shops() const { return shops_; }
  // The saved lines of every shop, in order.
  text::StringList ShopLines() const;

  // As typed: shops also get the new-shop tail on their line.
  void Add(CodeTable table, std::u16string text);
  // The entry at a shown position (shops: its whole record); false when
  // there is none.
  bool Delete(CodeTable table, int shownIndex);

  // CBkobetukanMiss: the entries a detection added.
  text::StringList needsEdit;

  // The names a table's shown entries carry and the code of its last
  // non-empty entry (1 when none), kept while the table is not changed
  // from outside, so a detection over many records does not split every
  // entry again for each of them.
  // A set of short names: open addressing over a power-of-two table, so a
  // lookup costs one short hash and a compare or two.
  class NameSet {
   public:
    void Clear();
    bool Contains(std::u16string_view name) const;
    // The order in which the name was inserted, -1 when it was not.
    int Find(std::u16string_view name) const;
    // False when the name was there already.
    bool Insert(std::u16string name);

   private:
    size_t Slot(std::u16string_view name) const;
    std::vector<std::u16string> names_;
    std::vector<uint32_t> slots_;  // index + 1 into names_, 0 when free
  };
  struct NameIndex {
    bool valid = false;
    NameSet names;
    std::vector<int32_t> codes;  // of the first entry of each name, in its order
    int32_t lastCode = 1;
  };
  const NameIndex& Names(CodeTable table) const;

 private:
  void Indexed(CodeTable table, std::u16string_view entry) const;
  mutable std::array<NameIndex, 7> index_;
  Source source_;
  std::vector<ShopRecord> shops_;
  std::array<text::StringList, 7> lists_;
};

// The table files, without folder: "HIMOKU.csv" and so on.
std::u16string_view CodeTableFile(CodeTable table);
// The target file of a table: \BXGYO\BXI\<file>.
std::u16string CodeTablePath(CodeTable table);

// V4: reads a table's CSV file in \BXGYO\BXI: 0, or -1 when it is missing
// (affiliations then hold just the two built-ins).
int LoadCodeTable(LibraryLists& lists, CodeTable table);
// V3.2: reads a binary table in \BIBGYO\BXI (himoku, shops, affiliations,
// separate shelving, shelves): 0 also when it cannot be opened, -1 missing.
int LoadV32CodeTable(LibraryLists& lists, CodeTable table);

// A save: 0, or the fs code of the first file not written, with its path.
struct SaveResult {
  int code = 0;
  std::u16string path;
};
// The V4 panel save: affiliations from position 2, shops, the five others,
// each only when there is something to write; stops at the first failure.
SaveResult SaveV4PanelTables(const LibraryLists& lists);
// The V3.2 panel save: folders made, shops, affiliations from 0 reduced to
// two fields, the five others.
SaveResult SaveV32PanelTables(const LibraryLists& lists);
// The V3.2 basic-data step: six tables as they stand (no acquisition
// types); every table is tried, the first failure reported.
SaveResult SaveCodeTables(const LibraryLists& lists);

// The detection over one record text.
int32_t PickRecordNumber(std::u16string_view text);
std::u16string NormaliseLibraryText(std::u16string_view value, CodeTable table);
// One table's detector: appends the text's name when no entry carries it;
// V4 also notes it in needsEdit with `number`.
void DetectCodeEntry(LibraryLists& lists, Source source, CodeTable table, std::u16string_view text,
                     int32_t number);
// The seven detectors in their order.
void DetectRecord(LibraryLists& lists, Source source, std::u16string_view text);

// The records of one holdings file, run through DetectRecord: false when
// the file could not be read. V4: LSYOSI files of 1024-byte UTF-16 records;
// V3.2: SYOSI files of 2048-byte records, CP932 text at 80..2031.
// `buffer` holds each file's bytes in turn: one buffer over all the files
// spares a fresh megabyte for each.
bool DetectV4File(LibraryLists& lists, std::u16string_view path, std::string& buffer);
bool DetectV32File(LibraryLists& lists, std::u16string_view path, std::string& buffer);

// The code at the start of an entry (0 without a digit) and its second
// comma-text field, as the lookups read them.
int32_t EntryCode(std::u16string_view entry);
bool EntryName(std::u16string_view entry, std::u16string& name);

}  // namespace convert
