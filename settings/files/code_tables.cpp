/*
 * Maps each code table to its file, reads the tables, and writes built-in default lines for those
 * that have them. The start-up step looks for missing files and hands each one to InitCodeTable,
 * which does the overwrite under the table's own lock; only a table that was really written is
 * logged and counted. Paths come from one lookup, so readers and creators agree on the file.
 */
#include "settings/files/code_tables.h"

#include <vector>

#include "platform/fs/files.h"
#include "platform/text/c_number.h"
#include "platform/text/comma_text.h"
#include "platform/text/string_list.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"

namespace settings {
namespace {

struct TableRow {
  CodeTable table;
  std::u16string_view file;
};

// A CodeTable value without a row here gets an empty path from CodeTablePath, so a new table needs
// its row as well as its enum value.
constexpr TableRow kTables[] = {
    {CodeTable::kMaterialTypes, u"SIRYOU.csv"},   {CodeTable::kAcquisitionTypes, u"SYUBETU.csv"},
    {CodeTable::kExpenseItems, u"HIMOKU.csv"},    {CodeTable::kBookshops, u"MISE.csv"},
    {CodeTable::kAffiliations, u"KYOUKA.csv"},    {CodeTable::kSeparateShelving, u"BETU.csv"},
    {CodeTable::kShelves, u"TANA.csv"},           {CodeTable::kBookSizes, u"HANSIZE.csv"},
    {CodeTable::kDistributionRatios, u"HAIBUN.csv"},
};

// The tables the school settings program creates, in its start-up order.
struct DefaultRow {
  CodeTable table;
  std::u16string_view lock;
  // Complete file lines, written as they stand: "code,name" for the code lists, a bare number for
  // HAIBUN.csv.
  std::vector<std::u16string_view> lines;
  std::u16string_view event, code, message;
};

// The row order is the order in which missing tables are created and logged. Const and not
// constexpr, because the rows hold vectors.
const DefaultRow kDefaults[] = {
    {CodeTable::kMaterialTypes, u"siryou",
     {u"1,図書", u"2,AV資料", u"3,雑誌", u"4,その他"}, u"109", u"503", u"資料種別ファイル"},
    {CodeTable::kAcquisitionTypes, u"syubetu", {u"1,購入"}, u"110", u"504", u"受入種別ファイル"},
    {CodeTable::kDistributionRatios, u"haibun",
     {u"5", u"6", u"15", u"10", u"15", u"5", u"5", u"7", u"5", u"28"}, u"111", u"505",
     u"図書配分比率ファイル"},
    {CodeTable::kBookSizes, u"hansize",
     {u"0,不明", u"1,小型", u"2,文庫", u"3,新書", u"4,22cm以下", u"5,25cm以下", u"6,大型",
      u"7,変形本"},
     u"112", u"506", u"版サイズファイル"},
};

const DefaultRow* DefaultOf(CodeTable table) {
  for (const DefaultRow& row : kDefaults) {
    if (row.table == table) return &row;
  }
  return nullptr;
}

}  // namespace

std::u16string CodeTablePath(CodeTable table) {
  for (const TableRow& row : kTables) {
    if (row.table == table) return u"\\BXGYO\\BXI\\" + std::u16string(row.file);
  }
  return {};
}

int LoadCodeTable(CodeTable table, std::vector<CodeEntry>& entries) {
  entries.clear();
  text::StringList lines;
  if (fs::LoadStringList(CodeTablePath(table), lines) < 0) return -1;
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    if (f.size() >= 2) entries.push_back({f[0], f[1]});
  }
  return 0;
}

int LoadDistributionRatios(std::vector<int32_t>& ratios) {
  ratios.clear();
  text::StringList lines;
  if (fs::LoadStringList(CodeTablePath(CodeTable::kDistributionRatios), lines) < 0) return -1;
  for (const std::u16string& line : lines.Lines()) {
    // The index in `ratios` counts the lines kept, not the lines of the file: "5", an empty line,
    // "6" gives ratios[1] = 6.
    if (!text::SplitCommaText(line).empty()) ratios.push_back(text::ToIntC(line));
  }
  return 0;
}

int InitCodeTable(runtime::ProgramServices& program, CodeTable table) {
  const DefaultRow* row = DefaultOf(table);
  // A table without defaults answers "still missing" even when its file exists; the file is not
  // looked at.
  if (!row) return kCodeTableStillMissing;
  const std::u16string path = CodeTablePath(table);
  text::StringList lines;
  for (std::u16string_view line : row->lines) lines.Add(std::u16string(line));
  // The old file is checked and overwritten within one hold of the lock; the lines are built
  // beforehand to keep that hold short.
  const int rc = runtime::RunLocked(program, row->lock, 2, [&] {
    if (runtime::CheckRewritable(path) < 0) return kCodeTableUnreadable;
    return fs::SaveStringList(path, lines) < 0 ? kCodeTableNotWritten : 0;
  });
  if (rc == runtime::kLockNotObtained) return kCodeTableLockNotObtained;
  if (rc == kCodeTableUnreadable) return rc;
  // A table that was there keeps its old lines when the write fails.
  if (rc < 0 && fs::FileExists(path)) return kCodeTableNotWritten;
  // A failed write with no file before it ends here as -999, while -2 is kept for a failed write
  // over an existing table.
  return fs::FileExists(path) ? 0 : kCodeTableStillMissing;
}

int CreateMissingCodeTables(runtime::ProgramServices& program) {
  int created = 0;
  for (const DefaultRow& row : kDefaults) {
    // InitCodeTable overwrites whatever it finds, so this test is what keeps a school's own
    // entries from being reset to the defaults at start-up.
    if (fs::FileExists(CodeTablePath(row.table))) continue;
    if (InitCodeTable(program, row.table) != 0) continue;
    program.log.WriteLog({5, std::u16string(row.event), std::u16string(row.code),
                          std::u16string(row.message), u"初期化実行"});
    ++created;
  }
  return created;
}

}  // namespace settings
