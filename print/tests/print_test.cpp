// The print templates laid out by the office suite run headless: fixture
// print data written by the programs' own writers, one office session that
// lays them all out (print/lay_out.py) and one conversion to PDF. What the
// layout decides is read back from the office itself (the cells' texts,
// the repeated rows, the page count, the fonts, the column widths); the
// PDF's text (pdftotext) only for what the page alone shows: the footer
// and the headings on every page. Its text order follows the fonts'
// metrics, so it is never read for where a value stands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/siryou/catalogue_output.h"
#include "loans/sougo/borrowed_list.h"
#include "loans/sougo/print_data.h"
#include "platform/text/search.h"
#include "platform/text/unicode.h"
#include "runtime/prints/print_output.h"
#include "search/skensaku/detail_outputs.h"
#include <span>

#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "runtime/records/catalogue_record.h"
#include "runtime/index/index_tree.h"
#include "runtime/records/record_address.h"
#include "runtime/records/record_state.h"
#include "testkit/bytes.h"
#include "testkit/installed_drive.h"
#include "testkit/temp_drive.h"
#include "print/tests/print_test_files.h"

namespace {

namespace sfs = std::filesystem;
using catalogue::siryou::GridRow;
using catalogue::siryou::OutputHead;

constexpr const char* kSkipMessage =
    "soffice がありません: libreoffice-calc, libreoffice-script-provider-python, poppler-utils を入れて下さい "
    "(scripts/install-deps)";
constexpr const char* kFont = "Noto Sans CJK JP/Noto Sans CJK JP";

using print_tests::OnPath;

using print_tests::ReadText;

// Runs of blanks, ideographic spaces included, as one blank: pdftotext
// spaces the columns out as it likes.
std::string Squeezed(const std::string& text) {
  std::string out;
  bool blank = false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool isBlank = text[i] == ' ' || text[i] == '\t';
    size_t width = 1;
    if (text.compare(i, 3, "\xE3\x80\x80") == 0) isBlank = true, width = 3;  // U+3000
    if (isBlank) {
      if (!blank) out += ' ';
      blank = true;
      i += width - 1;
    } else {
      out += text[i];
      blank = false;
    }
  }
  return out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A laid-out sheet's used area as the office holds it: rows of cell texts.
using Cells = std::vector<std::vector<std::string>>;

Cells ReadCells(const sfs::path& file) {
  Cells rows;
  std::stringstream in(ReadText(file));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> row(1);
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\t') {
        row.emplace_back();
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        const char c = line[++i];
        row.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c;
      } else {
        row.back() += line[i];
      }
    }
    if (row.size() == 1 && row[0].empty()) row.clear();
    rows.push_back(std::move(row));
  }
  return rows;
}

// The cell of a row, "" beyond its last filled one.
std::string Cell(const Cells& cells, size_t row, size_t column) {
  if (row >= cells.size() || column >= cells[row].size()) return {};
  return cells[row][column];
}

// The first row from `from` on whose cells hold the texts in this order
// (each in a cell, the next in the same cell or one further right); -1.
int RowHolding(const Cells& cells, const std::vector<std::string>& texts, int from) {
  for (int r = std::max(from, 0); r < int(cells.size()); ++r) {
    const std::vector<std::string>& row = cells[size_t(r)];
    size_t column = 0, at = 0;
    bool all = true;
    for (const std::string& t : texts) {
      bool found = false;
      for (; column < row.size(); ++column, at = 0) {
        const size_t hit = row[column].find(t, at);
        if (hit != std::string::npos) {
          at = hit + t.size();
          found = true;
          break;
        }
      }
      if (!found) {
        all = false;
        break;
      }
    }
    if (all) return r;
  }
  return -1;
}

std::string RowText(const std::vector<std::string>& row) {
  std::string out;
  for (const std::string& c : row) out += (out.empty() ? "" : " | ") + c;
  return out;
}

std::string SheetText(const Cells& cells, size_t rows = 12) {
  std::string out;
  for (size_t r = 0; r < cells.size() && r < rows; ++r) out += RowText(cells[r]) + "\n";
  return out;
}

// The PDF's pages (split at form feeds), blank ones left out.
std::vector<std::string> Pages(const std::string& pdf) {
  std::vector<std::string> pages;
  std::stringstream in(pdf);
  for (std::string page; std::getline(in, page, '\f');)
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
  return pages;
}

text::StringList List(std::vector<std::u16string> lines) {
  text::StringList list;
  list.AddLines(std::move(lines));
  return list;
}

// A catalogue grid row: the columns the print data takes (Part of the
// catalogue's outputs), by column number.
GridRow Row(std::map<int, std::u16string> cells) {
  GridRow row;
  for (auto& [column, value] : cells) row[size_t(column)] = value;
  return row;
}

GridRow Item2001() {
  return Row({{1, u"002001"}, {2, u"星の地図　上"}, {3, u"なかまBooks"}, {4, u"2"}, {5, u"北村みどり"},
              {6, u"みなと社"}, {7, u"2020.6"}, {8, u"489.5"}, {9, u"ホ"}, {10, u"95p"}, {11, u"22cm"},
              {12, u"1200"}, {13, u"1078"}, {14, u"3:特別予算"}, {15, u"2020/7/4"}, {16, u"5:駅前書店"},
              {17, u"2:寄贈"}, {18, u"1:図書"}, {19, u"2207"}, {20, u"978-4-00-000000-0"}});
}

GridRow SimpleItem(std::u16string number, std::u16string title) {
  return Row({{1, std::move(number)}, {2, std::move(title)}, {5, u"北村みどり"}, {8, u"913"}, {14, u"1:図書"},
              {15, u"2021/4/1"}});
}

constexpr int kLongCatalogueItems = 2000;

struct Case {
  std::string name;
  std::string tmpl;                              // BX4fpmoku or BX4fpsyosiken
  std::u16string data;                           // the print data's Windows path
  int result;                                    // LayOut's
  std::vector<std::vector<std::string>> lines;   // rows holding these texts, in order
  std::vector<std::string> absent;               // texts in no cell
  int pages = 0;                                 // the pages it prints on, when told
};

// The print data of the cases, written by the writers of the programs.
void WriteFixtures(const testkit::TempDrive& drive) {
  using catalogue::siryou::CatalogueListLines;
  using catalogue::siryou::kPrintData;
  auto write = [](std::u16string_view path, const text::StringList& lines) {
    ASSERT_EQ(runtime::WriteOutputFile(path, lines), 0);
  };
  write(u"C:\\BX4FPTMP\\detailed.$$$",
        CatalogueListLines(kPrintData, false, OutputHead{u"3,特別 予算", true, 2, u"2021/4/15", u"北町小学校"},
                           {Item2001(), GridRow{}}));
  write(u"C:\\BX4FPTMP\\simple.$$$",
        CatalogueListLines(kPrintData, true, OutputHead{u"1,図書費", false, 0, u"2021/4/15", u"北町小学校"},
                           {SimpleItem(u"002001", u"星の地図　上"), SimpleItem(u"002002", u"海の地図")}));
  write(u"C:\\BX4FPTMP\\blank.$$$",
        CatalogueListLines(kPrintData, true, OutputHead{u"通算目録（全費目）", false, 3, u"2021/4/15", u"北町小学校"},
                           {SimpleItem(u"002001", u"星の地図　上")}));
  write(u"C:\\BX4FPTMP\\texts.$$$",
        CatalogueListLines(kPrintData, true, OutputHead{u"1,図書費", false, 0, u"2021/4/15", u"北町小学校"},
                           {Row({{1, u"000007"}, {2, u"髙橋①の本～続－Ⅱ∥"}, {5, u"=1+1"}, {6, u"\"みなと社"},
                                 {14, u"1:図書"}, {15, u"2020/07/04"}}),
                            SimpleItem(u"002002", u"海の地図")}));
  // A title column whose widest text is neither its longest in characters
  // nor in bytes, beside wide and narrow Latin letters.
  write(u"C:\\BX4FPTMP\\widths.$$$",
        CatalogueListLines(kPrintData, true, OutputHead{u"1,図書費", false, 0, u"2021/4/15", u"北町小学校"},
                           {SimpleItem(u"002001", u"WWWWWWWWWWWW"), SimpleItem(u"002002", u"あいうえおかきくけこさし"),
                            SimpleItem(u"002003", u"iiiiiiiiiiiiiiiiiiiiiiiii"), SimpleItem(u"002004", u"MMMMMMMMMMMMM本")}));
  // Title and heading lines only.
  write(u"C:\\BX4FPTMP\\nothing-listed.$$$",
        CatalogueListLines(kPrintData, false, OutputHead{u"1,図書費", false, 0, u"2021/4/15", u"北町小学校"}, {}));
  write(u"C:\\BX4FPTMP\\no-hits.$$$", search::skensaku::HitListFileLines(1, u"宮沢", u"2024/3/5", true, {}));
  std::vector<GridRow> many;
  for (int i = 1; i <= 150; ++i) many.push_back(SimpleItem(u"9" + text::IntToText(100000 + i).substr(1), u"本"));
  write(u"C:\\BX4FPTMP\\paging.$$$",
        CatalogueListLines(kPrintData, true, OutputHead{u"1,図書費", false, 0, u"2021/4/15", u"北町小学校"}, many));
  // The detailed catalogue of 2,000 items, two lines each: no page may
  // begin with an item's second line.
  std::vector<GridRow> items;
  for (int i = 1; i <= kLongCatalogueItems; ++i) {
    GridRow item = Item2001();
    item[1] = u"8" + text::IntToText(100000 + i).substr(1);
    item[2] = u"星の地図　第" + text::IntToText(i) + u"巻";
    items.push_back(std::move(item));
  }
  write(u"C:\\BX4FPTMP\\long-detailed.$$$",
        CatalogueListLines(kPrintData, false, OutputHead{u"1,図書費", false, 0, u"2021/4/15", u"北町小学校"}, items));
  // The holdings-list dialog's print data: "0,preview,date", the school,
  // "番号," and the heading, the numbered lines, each field followed by ",".
  write(u"C:\\BX4FPTMP\\holdings.$$$",
        List({u"0,0,2021/4/15", u"北町小学校", u"番号,登録番号,分類番号,", u"1,002002,913,",
                          u"2,002001,489.5,"}));
  write(u"C:\\BX4FPTMP\\wide.$$$",
        List({u"0,0,2021/4/15", u"北町小学校", u"番号,登録番号,分類番号,", u"1,002002,913,余1,余2,余3,",
                          u"2,002001,489.5,"}));
  // A line of 300 fields, beyond the columns the import first keeps as
  // text: its last values keep their zeros too.
  std::u16string far = u"1,002002,913";
  for (int k = 4; k <= 300; ++k) far += u",007" + text::IntToText(k + 1000).substr(1);
  write(u"C:\\BX4FPTMP\\far.$$$", List({u"0,0,2021/4/15", u"北町小学校", u"番号,登録番号,分類番号,", far + u",",
                                         u"2,002001,489.5,"}));
  write(u"C:\\BX4FPTMP\\badkind.$$$", List({u"9,0,x,2021/4/15"}));
  write(u"C:\\BX4FPTMP\\empty.$$$", List({}));
  search::skensaku::HitRow hit;
  const char16_t* cells[] = {u"0001", u"002345", u"銀河鉄道の夜", u"", u"宮沢　賢治", u"913.6", u"1989.07", u"2024/04/01"};
  for (int c = 0; c < 8; ++c) hit[size_t(c)] = cells[c];
  write(u"C:\\BX4FPTMP\\hitlist.$$$", search::skensaku::HitListFileLines(1, u"宮沢", u"2024/3/5", true, {hit}));
  write(u"C:\\BX4FPTMP\\detail.$$$",
        search::skensaku::DetailFileLines(1, {u"宮沢", u"2345", u"", u"2024/3/5", false},
                                          u"002345,$T1銀河鉄道の夜,$A1宮沢＿賢治", u"002345,$v2345"));
  // A drive map whose "C:" folder holds the fixed name in lower case, for
  // the case-blind match, and a map without "C:".
  const sfs::path lower = drive.Root() / "L";
  sfs::create_directories(lower / "bx4fptmp");
  std::ofstream(lower / "bx4fptmp" / "bx4fpmokudata.$$$") << "0,0,2021/4/15\r\n";
  std::ofstream(drive.Root() / "lower-c") << "# fixture\nC: " << lower.string() << "\n";
  std::ofstream(drive.Root() / "no-c") << "D: " << (drive.Root() / "D").string() << "\n";
}

// The loan desk's four documents, written by its own writers: the
// vouchers' values with leading zeros and texts that look like formulas,
// the lists of the list files as they stand, deleted entries included.
const loans::sougo::PrintHead kLoanHead{u"2026/12/16", u"101:北町小学校", false};
const loans::sougo::BorrowedVoucher kBorrowedVoucher{
    u"12", u"0012345", u"星の地図　上", u"489", u"9784000000000", u"014:川辺小学校", u"20270110", u"20270105",
    u"=1+1", u"3年2組　山田"};
const loans::sougo::LentVoucher kLentVoucher{u"7",        u"0002001", u"海の地図", u"913",     u"108:港南小学校",
                                             u"20261201", u"20261231", u"貸出中",   u"=SUM(A1)"};
constexpr int kBorrowedLines = 2500, kLentLines = 30;

std::vector<std::u16string> BorrowedListLines() {
  std::vector<std::u16string> lines;
  for (int i = 1; i <= kBorrowedLines; ++i) {
    const std::u16string n = text::IntToText(i);
    lines.push_back((i % 7 == 0 ? u"*" : u"") + n + u",20260405,00" + text::IntToText(100000 + i).substr(1) + u"," +
                    (i % 2 ? u"9784000000000" : u"") + u"," + (i == 5 ? u"=1+1" : u"本の題" + n) +
                    u",489,014:川辺小学校,20260505,20260501");
  }
  return lines;
}

std::vector<std::u16string> LentListLines() {
  std::vector<std::u16string> lines;
  for (int i = 1; i <= kLentLines; ++i) {
    const std::u16string n = text::IntToText(i);
    lines.push_back((i % 4 == 0 ? u"*" : u"") + n + u",000" + text::IntToText(10000 + i).substr(1) + u",貸す本" + n +
                    u",913,108:港南小学校,20261201,20261231," + (i % 3 ? u"貸出中" : u"返却/20261210") + u",,,");
  }
  return lines;
}

void WriteLoanFixtures(const testkit::TempDrive& drive) {
  using namespace loans::sougo;
  const runtime::OperationLog log;
  sfs::create_directories(drive.Host(kBorrowedListFile).parent_path());
  std::ofstream(drive.Host(kBorrowedListFile), std::ios::binary) << testkit::Cp932Lines(BorrowedListLines());
  std::ofstream(drive.Host(kLentListFile), std::ios::binary) << testkit::Cp932Lines(LentListLines());
  ASSERT_EQ(WriteBorrowedPrintData(false, u"C:\\BX4FPTMP\\loan-voucher.$$$", kLoanHead, kBorrowedVoucher,
                                   kBorrowedListFile, log), 0);
  ASSERT_EQ(WriteBorrowedPrintData(true, u"C:\\BX4FPTMP\\loan-list.$$$", kLoanHead, kBorrowedVoucher,
                                   kBorrowedListFile, log), 0);
  ASSERT_EQ(WriteLentPrintData(false, u"C:\\BX4FPTMP\\lent-voucher.$$$", kLoanHead, kLentVoucher, kLentListFile, log),
            0);
  ASSERT_EQ(WriteLentPrintData(true, u"C:\\BX4FPTMP\\lent-list.$$$", kLoanHead, kLentVoucher, kLentListFile, log), 0);
  runtime::WriteOutputFile(u"C:\\BX4FPTMP\\loan-short.$$$", List({u"0,0,", u"2026/12/16", u"12"}));
  runtime::WriteOutputFile(u"C:\\BX4FPTMP\\loan-badkind.$$$", List({u"5,0,", u"2026/12/16"}));
}

// The whole chain: bx41siryou on an installed drive with key 9 = 1 extracts
// and prints under both views; the same state lines, the template of the
// program folder opened, the same print data bytes.
struct Chain {
  bool installed = false;
  std::vector<std::string> states[2];
  bool opened[2] = {false, false};
  std::string data[2];
  std::string templateBefore, templateAfter;
  bool readOnly = false;
};

const char16_t* const kChainTitles[] = {u"一番の本", u"二番の本", u"三番の本", u"四番の本", u"六番の本"};

// Five items of the catalogue, with its code tables.
void PutCatalogue(const testkit::InstalledDrive& drive) {
  const auto put = [&](const std::string& rel, const std::vector<std::string>& lines) {
    std::ofstream(drive.D(rel), std::ios::binary) << testkit::Cp932Lines(lines);
  };
  put("BXGYO/BXI/HIMOKU.csv", {"1,図書費", "2,学級費"});
  put("BXGYO/BXI/SIRYOU.csv", {"1,図書", "2,AV資料"});
  put("BXGYO/BXI/SYUBETU.csv", {"1,購入", "2,寄贈"});
  catalogue::siryou::testing::CatalogueFixture data(drive.D(""));
  data.Control(5, 5, 2);
  data.States({{1, 1, 20210405}, {2, 1, 20210410}, {3, 1, 20210411}, {4, 1, 20210412}, {5, 1, 20210413}});
  for (int32_t n = 1; n <= 5; ++n) data.TitledPair(n, kChainTitles[n - 1]);
}

// The main form's print: the list extracted and printed.
const std::vector<std::string> kCatalogueScript = {"click TMainForm.Bselect", "state TMainForm.Lhitnum",
                                                   "state TMainForm.SGdata", "click TMainForm.Bprint"};
// The holdings list's print: a range taken whole into the output list.
const std::vector<std::string> kHoldingsScript = {
    "menu TMainForm.N21",           "set TSiryouDialog.Estartnum 1", "set TSiryouDialog.Eendnum 5",
    "click TSiryouDialog.Bselect",  "state TSiryouDialog.Lselnum",   "click TSiryouDialog.BselALL",
    "state TSiryouDialog.LBsiryou", "click TSiryouDialog.Bprint",    "close TSiryouDialog"};

// The print data of the Qt run is copied to `dataCopy`.
Chain RunChain(const std::filesystem::path* dataCopy, const std::vector<std::string>& script = kCatalogueScript) {
  Chain chain;
  testkit::InstalledDrive drive;
  chain.installed = drive.Installed("bx41siryou");
  if (!chain.installed) return chain;
  const auto put = [&](const std::string& rel, const std::vector<std::string>& lines) {
    std::ofstream(drive.D(rel), std::ios::binary) << testkit::Cp932Lines(lines);
  };
  put("../C/BX41LENV/bxtanmatu.txt", {"1,0", "4,0", "9,1"});
  PutCatalogue(drive);
  const sfs::path bin = drive.D("BX41/Bin/BX4fpmoku.ods");
  chain.templateBefore = testkit::HostBytes(bin);
  chain.readOnly = (sfs::status(bin).permissions() & sfs::perms::owner_write) == sfs::perms::none;
  const sfs::path printData = drive.Root() / "C" / "BX4FPTMP" / "bx4fpmokudata.$$$";
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    sfs::remove(printData);
    const testkit::ProgramRun r = drive.Run("bx41siryou", {"24"}, script, {ui, "QT_QPA_PLATFORM=offscreen"});
    for (const std::string& l : r.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos && l.find("\"bounds\"") == std::string::npos)
        chain.states[view].push_back(l);
    chain.opened[view] = r.Has({"\"event\":\"open\"", "BX41\\\\Bin\\\\BX4fpmoku.ods\"", "\"verb\":\"Open\""});
    chain.data[view] = testkit::HostBytes(printData);
    ++view;
  }
  chain.templateAfter = testkit::HostBytes(bin);
  sfs::copy_file(printData, *dataCopy, sfs::copy_options::overwrite_existing);
  return chain;
}

// Writes `bytes` at `offset` of a host file, growing it as needed.
void Put(const sfs::path& file, size_t offset, const std::string& bytes) {
  sfs::create_directories(file.parent_path());
  std::string all = testkit::HostBytes(file);
  if (all.size() < offset + bytes.size()) all.resize(offset + bytes.size(), '\0');
  all.replace(offset, bytes.size(), bytes);
  std::ofstream(file, std::ios::binary) << all;
}

// A record of bx41skensaku's drive in use with its bibliographic text.
void SearchRecord(const testkit::InstalledDrive& drive, int32_t r, std::u16string_view text) {
  const runtime::RecordPlace at = runtime::PlaceOf(r);
  runtime::RecordStateEntry e;
  e.registrationNumber = r;
  e.status = 1;
  std::string state(40, '\0');
  e.Encode(std::span<char, 40>(state.data(), 40));
  Put(drive.D("BXDAT/BXZFLAG41/BXZFLAGn" + std::to_string(at.block)), size_t(at.slot) * 40, state);
  runtime::BibRecord::Units units{};
  ASSERT_EQ(runtime::BibRecord::Build(r, text, units), 0);
  std::string bytes(runtime::BibRecord::kBytes, '\0');
  runtime::BibRecord::Encode(units, std::span<char, runtime::BibRecord::kBytes>(bytes.data(), bytes.size()));
  Put(drive.D("BXDAT/ZBDATA41/BSYOSIn" + std::to_string(at.block)), size_t(at.slot) * bytes.size(), bytes);
}

// The same for bx41skensaku: a script that ends in a print, under both
// views, on records set up by `prepare`.
Chain RunSearchScript(const std::filesystem::path* dataCopy, const std::vector<std::string>& script,
                      const std::function<void(const testkit::InstalledDrive&)>& prepare) {
  Chain chain;
  testkit::InstalledDrive drive;
  chain.installed = drive.Installed("bx41skensaku");
  if (!chain.installed) return chain;
  std::ofstream(drive.Root() / "C/BX41LENV/bxtanmatu.txt", std::ios::binary) << "1,0\r\n9,1\r\n";
  prepare(drive);
  const sfs::path bin = drive.D("BX41/Bin/BX4fpsyosiken.ods");
  chain.templateBefore = testkit::HostBytes(bin);
  chain.readOnly = (sfs::status(bin).permissions() & sfs::perms::owner_write) == sfs::perms::none;
  const sfs::path printData = drive.Root() / "C" / "BX4FPTMP" / "syosikensakudata.$$$";
  int view = 0;
  for (const char* ui : {"BX41_UI=headless", "BX41_UI=qt"}) {
    sfs::remove(printData);
    const testkit::ProgramRun run = drive.Run("bx41skensaku", {"23"}, script, {ui, "QT_QPA_PLATFORM=offscreen"});
    for (const std::string& l : run.transcript)
      if (l.find("\"event\":\"state\"") != std::string::npos && l.find("\"bounds\"") == std::string::npos)
        chain.states[view].push_back(l);
    chain.opened[view] = run.Has({"\"event\":\"open\"", "BX41\\\\Bin\\\\BX4fpsyosiken.ods\"", "\"verb\":\"Open\""});
    chain.data[view] = testkit::HostBytes(printData);
    ++view;
  }
  chain.templateAfter = testkit::HostBytes(bin);
  if (sfs::exists(printData)) sfs::copy_file(printData, *dataCopy, sfs::copy_options::overwrite_existing);
  return chain;
}

// The detail dialog of a record typed into its number panel, printed.
Chain RunSearchChain(const std::filesystem::path* dataCopy) {
  return RunSearchScript(
      dataCopy,
      {"menu TMainForm.N2", "set TSyousaiDialog.Etourokubangou 2345", "key TSyousaiDialog.Etourokubangou Enter",
       "state TSyousaiDialog.Lznum", "click TSyousaiDialog.Bprint"},
      [](const testkit::InstalledDrive& drive) { SearchRecord(drive, 2345, u",$T1銀河鉄道の夜,$A1宮沢　賢治,$v2345"); });
}

const char16_t* const kHitTitles[] = {u"銀河鉄道の夜", u"銀河の星まつり", u"風の又三郎"};

// The hit list of an index search (the key's bucket of the word index
// naming three records), shown by its button and printed.
Chain RunHitListChain(const std::filesystem::path* dataCopy) {
  return RunSearchScript(
      dataCopy,
      {"set TMainForm.Ekeyword ginga", "key TMainForm.Ekeyword Enter", "state TMainForm.LBitiran",
       "click TMainForm.Bitiran", "state TItiranDialog.SGitiran", "click TItiranDialog.Bprint",
       "close TItiranDialog"},
      [](const testkit::InstalledDrive& drive) {
        for (int i = 0; i < 3; ++i)
          SearchRecord(drive, 2345 + i,
                       u",$T1" + std::u16string(kHitTitles[i]) + u",$A1宮沢　賢治,$v" + text::IntToText(2345 + i));
        // A synonym tree, so that the search offers no build of one.
        sfs::create_directories(drive.D("BXRUIGO"));
        std::string bucket;
        for (int i = 0; i < 3; ++i) bucket += text::ToUtf8(runtime::IndexLine(2345 + i, u"ginga")) + "\r\n";
        std::string rel = text::ToUtf8(runtime::BucketPath(u"ginga").substr(1));
        std::replace(rel.begin(), rel.end(), '\\', '/');
        sfs::create_directories(drive.D(rel).parent_path());
        std::ofstream(drive.D(rel), std::ios::binary) << bucket;
      });
}

std::vector<Case> Cases() {
  return {
      {"detailed", "BX4fpmoku", u"C:\\BX4FPTMP\\detailed.$$$", 0,
       {{"蔵書目録　3,特別 予算", "税込価格", "作成日：2021/4/15"},
        {"北町小学校"},
        {"番号", "登録番号", "タイトル", "巻次", "著者", "分類番号", "ページ", "定価", "資料種別", "費目", "受入書店"},
        {"原簿番号", "シリーズ", "出版年", "出版者", "図書記号", "サイズ", "価格", "受入種別", "受入年月日", "ISBN"},
        {"1", "002001", "星の地図　上", "北村みどり", "489.5", "1:図書"},
        {"2207", "なかまBooks", "2020/7/4", "978-4-00-000000-0"}},
       {},
       1},
      {"simple", "BX4fpmoku", u"C:\\BX4FPTMP\\simple.$$$", 0,
       {{"蔵書目録　1,図書費", "価格は定価", "作成日：2021/4/15"},
        {"北町小学校"},
        {"番号", "登録番号", "原簿番号", "タイトル", "著者", "出版者", "出版年", "分類番号", "図書記号", "サイズ", "価格",
         "費目", "受入年月日", "受入書店"},
        {"1", "002001", "星の地図　上", "北村みどり"},
        {"2", "002002", "海の地図", "北村みどり"}},
       {}},
      {"blank", "BX4fpmoku", u"C:\\BX4FPTMP\\blank.$$$", 0,
       {{"蔵書目録　通算目録（全費目）", "作成日：2021/4/15"}, {"1", "002001"}},
       {"価格は定価", "税込価格", "税抜き価格"}},
      {"texts", "BX4fpmoku", u"C:\\BX4FPTMP\\texts.$$$", 0,
       {{"1", "000007", "髙橋①の本～続－Ⅱ∥", "=1+1", "\"みなと社", "1:図書", "2020/07/04"}, {"2", "002002", "海の地図"}},
       {}},
      {"widths", "BX4fpmoku", u"C:\\BX4FPTMP\\widths.$$$", 0,
       {{"1", "002001", "WWWWWWWWWWWW"}, {"2", "002002", "あいうえおかきくけこさし"}}, {}},
      {"nothing-listed", "BX4fpmoku", u"C:\\BX4FPTMP\\nothing-listed.$$$", 0,
       {{"蔵書目録　1,図書費", "作成日：2021/4/15"},
        {"北町小学校"},
        {"番号", "登録番号", "タイトル", "巻次"},
        {"原簿番号", "シリーズ", "出版年"}},
       {},
       1},
      {"no-hits", "BX4fpsyosiken", u"C:\\BX4FPTMP\\no-hits.$$$", 0,
       {{"書誌検索結果一覧", "検索キー：宮沢", "作成日：2024/3/5"},
        {"番号", "登録番号", "タイトル", "シリーズ", "著者", "分類番号", "出版年", "受入年月日"}},
       {},
       1},
      {"paging", "BX4fpmoku", u"C:\\BX4FPTMP\\paging.$$$", 0, {{"900001"}, {"900150"}}, {}},
      {"holdings", "BX4fpmoku", u"C:\\BX4FPTMP\\holdings.$$$", 0,
       {{"蔵書資料一覧", "作成日：2021/4/15"},
        {"北町小学校"},
        {"番号", "登録番号", "分類番号"},
        {"1", "002002", "913"},
        {"2", "002001", "489.5"}},
       {}},
      {"wide", "BX4fpmoku", u"C:\\BX4FPTMP\\wide.$$$", 0,
       {{"1", "002002", "913", "余1", "余2", "余3"}, {"2", "002001", "489.5"}},
       {}},
      {"far", "BX4fpmoku", u"C:\\BX4FPTMP\\far.$$$", 0,
       {{"1", "002002", "913", "007004", "007256", "007257", "007300"}, {"2", "002001", "489.5"}},
       {}},
      {"missing", "BX4fpmoku", u"C:\\BX4FPTMP\\nothing.$$$", -1, {}, {"蔵書目録", "作成日"}},
      {"badkind", "BX4fpmoku", u"C:\\BX4FPTMP\\badkind.$$$", -2, {}, {"蔵書目録", "作成日"}},
      {"empty", "BX4fpmoku", u"C:\\BX4FPTMP\\empty.$$$", -2, {}, {"蔵書目録", "作成日"}},
      {"hitlist", "BX4fpsyosiken", u"C:\\BX4FPTMP\\hitlist.$$$", 0,
       {{"書誌検索結果一覧", "検索キー：宮沢", "作成日：2024/3/5"},
        {"番号", "登録番号", "タイトル", "シリーズ", "著者", "分類番号", "出版年", "受入年月日"},
        {"0001", "002345", "銀河鉄道の夜", "宮沢　賢治", "913.6", "1989.07", "2024/04/01"}},
       {}},
      {"detail", "BX4fpsyosiken", u"C:\\BX4FPTMP\\detail.$$$", 0,
       {{"書誌検索結果詳細", "登録番号：2345", "作成日：2024/3/5"},
        {"項目", "内容"},
        {"基本書誌"},
        {"タイトル", "1銀河鉄道の夜"},
        {"著者", "1宮沢＿賢治"},
        {"個別館書誌"},
        {"登録番号", "2345"}},
       {}},
      {"searchbad", "BX4fpsyosiken", u"C:\\BX4FPTMP\\badkind.$$$", -2, {}, {"書誌検索"}},
      {"loan-voucher", "BX4fpsougo", u"C:\\BX4FPTMP\\loan-voucher.$$$", 0,
       {{"受入・貸出・返却伝票", "作成日：2026/12/16"}, {"101:北町小学校"}, {"受入番号", "12"}}, {}, 1},
      {"loan-list", "BX4fpsougo", u"C:\\BX4FPTMP\\loan-list.$$$", 0,
       {{"借受資料一覧", "作成日：2026/12/16"}, {"101:北町小学校"}, {"受入番号", "受入年月日"}}, {}},
      {"lent-voucher", "BX4fpsougo", u"C:\\BX4FPTMP\\lent-voucher.$$$", 0,
       {{"貸出伝票", "作成日：2026/12/16"}, {"101:北町小学校"}, {"貸出番号", "7"}}, {}, 1},
      {"lent-list", "BX4fpsougo", u"C:\\BX4FPTMP\\lent-list.$$$", 0,
       {{"貸出資料一覧", "作成日：2026/12/16"}, {"101:北町小学校"}, {"貸出番号", "資料番号"}}, {}},
      {"loan-short", "BX4fpsougo", u"C:\\BX4FPTMP\\loan-short.$$$", -2, {}, {"伝票"}},
      {"loan-badkind", "BX4fpsougo", u"C:\\BX4FPTMP\\loan-badkind.$$$", -2, {}, {"一覧"}},
      {"loan-missing", "BX4fpsougo", u"C:\\BX4FPTMP\\bx4fpsougodata.$$$", -1, {}, {"伝票"}},
      {"long-detailed", "BX4fpmoku", u"C:\\BX4FPTMP\\long-detailed.$$$", 0, {{"1", "800001"}, {"2000", "802000"}}, {}},
  };
}

// One office session for every case, run once for the whole binary.
class PrintTemplates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("soffice")) return;
    drive_ = new testkit::TempDrive();
    out_ = drive_->Root() / "out";
    sfs::create_directories(out_);
    WriteFixtures(*drive_);
    WriteLoanFixtures(*drive_);
    sfs::path chainData = drive_->Host(u"C:\\BX4FPTMP\\chain.$$$");
    chain_ = RunChain(&chainData);
    sfs::path holdingsChainData = drive_->Host(u"C:\\BX4FPTMP\\holdingschain.$$$");
    holdingsChain_ = RunChain(&holdingsChainData, kHoldingsScript);
    sfs::path searchChainData = drive_->Host(u"C:\\BX4FPTMP\\searchchain.$$$");
    searchChain_ = RunSearchChain(&searchChainData);
    sfs::path hitChainData = drive_->Host(u"C:\\BX4FPTMP\\hitchain.$$$");
    hitChain_ = RunHitListChain(&hitChainData);
    // The templates as installed, to compare after the runs.
    for (const char* t : {"BX4fpmoku", "BX4fpsyosiken", "BX4fpsougo"})
      installed_[t] = ReadText(sfs::path(BX41_BIN_DIR) / (std::string(t) + ".ods"));

    std::ostringstream job;
    job << "{\"drives\": \"" << drive_->MapFile().string() << "\", \"cases\": [";
    bool first = true;
    auto add = [&](const std::string& name, const std::string& tmpl, const std::string& call,
                   const std::vector<std::string>& args) {
      job << (first ? "" : ",") << "{\"name\": \"" << name << "\", \"template\": \""
          << (sfs::path(BX41_BIN_DIR) / (tmpl + ".ods")).string() << "\", \"call\": \"" << call << "\", \"args\": [";
      for (size_t i = 0; i < args.size(); ++i) {
        std::string a;
        for (char c : args[i]) a += c == '\\' ? std::string("\\\\") : std::string(1, c);
        job << (i ? ", " : "") << "\"" << a << "\"";
      }
      job << "]}";
      first = false;
    };
    for (const Case& c : Cases()) {
      auto host = drive_->Host(c.data);
      add(c.name, c.tmpl, "LayOut", {host.string()});
      // Its pages are read from the office's breaks: no PDF of them.
      if (c.name == "long-detailed") {
        job.seekp(-1, std::ios::cur);
        job << ", \"pdf\": false}";
      }
    }
    // Prints one after another as the programs open them, each a new
    // document made from the template, the earlier ones still open.
    for (const auto& [name, data] : kPrintsInARow) {
      add(name, "BX4fpsougo", "LayOut", {drive_->Host(data).string()});
      job.seekp(-1, std::ios::cur);
      job << ", \"new\": true}";
    }
    add("chain", "BX4fpmoku", "LayOut", {drive_->Host(u"C:\\BX4FPTMP\\chain.$$$").string()});
    add("holdingschain", "BX4fpmoku", "LayOut", {drive_->Host(u"C:\\BX4FPTMP\\holdingschain.$$$").string()});
    add("searchchain", "BX4fpsyosiken", "LayOut", {drive_->Host(u"C:\\BX4FPTMP\\searchchain.$$$").string()});
    add("hitchain", "BX4fpsyosiken", "LayOut", {drive_->Host(u"C:\\BX4FPTMP\\hitchain.$$$").string()});
    add("resolve", "BX4fpmoku", "ResolvePrintDataPath", {"C:\\BX4FPTMP\\bx4fpmokudata.$$$"});
    add("resolve-lower", "BX4fpmoku", "ResolveWithMap",
        {"C:\\BX4FPTMP\\bx4fpmokudata.$$$", (drive_->Root() / "lower-c").string()});
    add("resolve-no-c", "BX4fpmoku", "ResolveWithMap",
        {"C:\\BX4FPTMP\\bx4fpmokudata.$$$", (drive_->Root() / "no-c").string()});
    job << "]}";
    std::ofstream(drive_->Root() / "job.json") << job.str();

    const std::string cmd = "/usr/bin/python3 -I '" + std::string(BX41_SOURCE_DIR) + "/print/lay_out.py' '" +
                            (drive_->Root() / "job.json").string() + "' '" + out_.string() + "'";
    runCode_ = std::system(cmd.c_str());
    std::stringstream results(ReadText(out_ / "results.txt"));
    for (std::string line; std::getline(results, line);) {
      std::stringstream fields(line);
      std::string name;
      Result r;
      std::getline(fields, name, '\t');
      for (std::string* field : {&r.result, &r.filled, &r.narrow, &r.pages, &r.titles, &r.font, &r.low, &r.breaks,
                                 &r.url})
        std::getline(fields, *field, '\t');
      std::getline(fields, r.modified);
      results_[name] = r;
    }
    std::vector<std::string> names = {"chain", "holdingschain", "searchchain", "hitchain"};
    for (const Case& c : Cases()) names.push_back(c.name);
    for (const std::string& name : names) {
      std::system(("pdftotext -layout '" + (out_ / (name + ".pdf")).string() + "' '" +
                   (out_ / (name + ".txt")).string() + "'")
                      .c_str());
    }
  }
  static void TearDownTestSuite() {
    // For a person to look at: the laid-out sheets and their PDFs.
    if (const char* keep = std::getenv("BX41_PRINT_OUT"); keep && *keep && drive_) {
      std::error_code ec;
      sfs::copy(out_, keep, sfs::copy_options::recursive | sfs::copy_options::overwrite_existing, ec);
    }
    delete drive_;
    drive_ = nullptr;
  }

  void SetUp() override {
    if (!OnPath("soffice")) {
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true") FAIL() << kSkipMessage;
      GTEST_SKIP() << kSkipMessage;
    }
    ASSERT_EQ(std::system("/usr/bin/python3 -I -c 'import uno' 2>/dev/null"), 0)
        << "python3-uno is missing (libreoffice-script-provider-python)";
    ASSERT_TRUE(OnPath("pdftotext")) << "pdftotext is missing (poppler-utils)";
    ASSERT_EQ(runCode_, 0) << "print/lay_out.py failed";
  }

  static std::string Pdf(const std::string& name) { return ReadText(out_ / (name + ".txt")); }
  static Cells SheetOf(const std::string& name) { return ReadCells(out_ / (name + ".cells")); }

  // The checks, one office session for all (ctest runs every test of the
  // binary as a process of its own).
  static void EachLayoutHoldsItsLinesInOrder();
  static void TheDetailedListsSecondLineLeavesTheNumberEmpty();
  static void ALongListIsPagedWithItsHeadingOnEveryPage();
  static void FurtherFieldsGoToFurtherColumnsAndTheNextRowKeepsItsColumns();
  static void ThePrintDataIsFoundThroughTheDriveMap();
  static void TheInstalledTemplatesAreUnchanged();
  // What every print chain shows: the same states and print data under
  // both views, the read-only template of the program folder opened and
  // left as installed, and the sheet of layout case `name` laid out with
  // no column narrower than its texts.
  static void ExpectBothViewsPrintAlike(const Chain& chain, const std::string& name);
  static void TheCataloguesPrintChainsInBothViews();
  static void TheHoldingsListsPrintChainsInBothViews();
  static void TheSearchsDetailPrintChainsInBothViews();
  static void TheSearchsHitListPrintChainsInBothViews();
  static void TheLoanVouchersHoldTheirValuesByTheirLabels();
  static void TheLoanListsArePagedAndKeepTheirDeletedEntries();
  static void PrintsInARowEachGiveTheirOwnSheet();
  static void NoPageBeginsInsideAnItem();

  static inline const std::vector<std::pair<std::string, std::u16string>> kPrintsInARow = {
      {"row-voucher", u"C:\\BX4FPTMP\\loan-voucher.$$$"},
      {"row-list", u"C:\\BX4FPTMP\\lent-list.$$$"},
      {"row-lent-voucher", u"C:\\BX4FPTMP\\lent-voucher.$$$"}};

  static inline testkit::TempDrive* drive_ = nullptr;
  static inline sfs::path out_;
  static inline int runCode_ = -1;
  struct Result {
    std::string result, filled;  // LayOut's result, the filled ranges of its sheet
    std::string narrow;          // its columns narrower than their texts need
    std::string pages, titles;   // the pages it prints on, its repeated rows ("0-2")
    std::string font;            // its first cell's "western/asian" fonts
    std::string low;             // its rows lower than their text needs
    std::string breaks;          // the rows that begin its pages after the first
    std::string url, modified;   // a print's new document: its location, "True"/"False"
  };
  static inline std::map<std::string, Result> results_;
  static inline std::map<std::string, std::string> installed_;
  static inline Chain chain_, holdingsChain_, searchChain_, hitChain_;
};

void PrintTemplates::EachLayoutHoldsItsLinesInOrder() {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Result& r = results_[c.name];
    ASSERT_FALSE(r.result.empty()) << "no result";
    EXPECT_EQ(r.result, std::to_string(c.result));
    const Cells cells = SheetOf(c.name);
    if (c.result != 0) {
      EXPECT_EQ(r.filled, "0") << "the sheet is not empty:\n" << SheetText(cells);
    } else {
      EXPECT_EQ(r.narrow, "0") << "columns narrower than their texts";
      EXPECT_EQ(r.low, "0") << "rows lower than their texts";
      EXPECT_EQ(r.font, kFont) << "the template's own font";
    }
    int at = 0;
    for (const auto& texts : c.lines) {
      const int found = RowHolding(cells, texts, at);
      EXPECT_GE(found, 0) << "no row with " << texts.front() << " after row " << at << ":\n" << SheetText(cells, 40);
      if (found >= 0) at = found + 1;
    }
    for (const std::string& t : c.absent) EXPECT_EQ(RowHolding(cells, {t}, 0), -1) << t << " in\n" << SheetText(cells);
    if (c.pages > 0) {
      // The office's page count, and the PDF's footer on its one page.
      EXPECT_EQ(r.pages, std::to_string(c.pages));
      const std::vector<std::string> pages = Pages(Pdf(c.name));
      ASSERT_EQ(pages.size(), size_t(c.pages));
      const std::string n = std::to_string(c.pages);
      EXPECT_NE(Squeezed(pages.back()).find("ページ " + n + " / " + n), std::string::npos) << pages.back();
    }
  }
}

void PrintTemplates::TheDetailedListsSecondLineLeavesTheNumberEmpty() {
  const Cells cells = SheetOf("detailed");
  const int row = RowHolding(cells, {"2207", "なかまBooks"}, 0);
  ASSERT_GE(row, 0) << SheetText(cells);
  EXPECT_EQ(Cell(cells, size_t(row), 0), "") << RowText(cells[size_t(row)]);
  EXPECT_EQ(Cell(cells, size_t(row), 1), "2207") << RowText(cells[size_t(row)]);
  EXPECT_EQ(Cell(cells, size_t(row) - 1, 0), "1") << "the item's first row is numbered";
}

// The office's pages and repeated rows, and on the PDF the heading once on
// every page and the footer's page count.
void PrintTemplates::ALongListIsPagedWithItsHeadingOnEveryPage() {
  const Result& r = results_["paging"];
  EXPECT_EQ(r.titles, "0-2") << "the title, the school and the heading repeated";
  const Cells cells = SheetOf("paging");
  EXPECT_EQ(RowHolding(cells, {"番号", "登録番号"}, 0), 2) << SheetText(cells);
  const std::string pdf = Pdf("paging");
  const std::vector<std::string> pages = Pages(pdf);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(r.pages, std::to_string(pages.size()));
  for (const std::string& page : pages) EXPECT_EQ(Count(page, "登録番号"), 1u) << page;
  for (int i = 1; i <= 150; ++i) {
    const std::string number = "9" + std::to_string(100000 + i).substr(1);
    EXPECT_EQ(Cell(cells, size_t(2 + i), 1), number) << "row " << 2 + i;
    EXPECT_EQ(Count(pdf, number), 1u) << number;
  }
  const std::string n = std::to_string(pages.size());
  EXPECT_NE(Squeezed(pages.back()).find("ページ " + n + " / " + n), std::string::npos) << pages.back();
  EXPECT_NE(Squeezed(pages.front()).find("ページ 1 / " + n), std::string::npos) << pages.front();
}

void PrintTemplates::FurtherFieldsGoToFurtherColumnsAndTheNextRowKeepsItsColumns() {
  const Cells wide = SheetOf("wide");
  const int first = RowHolding(wide, {"002002"}, 0);
  ASSERT_GE(first, 0) << SheetText(wide);
  EXPECT_EQ(wide[size_t(first)], (std::vector<std::string>{"1", "002002", "913", "余1", "余2", "余3"}));
  EXPECT_EQ(wide[size_t(first) + 1], (std::vector<std::string>{"2", "002001", "489.5"}));
  // 300 fields, beyond the columns the import first keeps as text: every
  // one in its own column, its zeros kept.
  const Cells far = SheetOf("far");
  const int row = RowHolding(far, {"002002"}, 0);
  ASSERT_GE(row, 0) << SheetText(far);
  ASSERT_EQ(far[size_t(row)].size(), 300u);
  for (int k = 4; k <= 300; ++k) EXPECT_EQ(far[size_t(row)][size_t(k - 1)], "007" + std::to_string(k + 1000).substr(1));
  EXPECT_EQ(far[size_t(row) + 1], (std::vector<std::string>{"2", "002001", "489.5"}));
}

void PrintTemplates::ThePrintDataIsFoundThroughTheDriveMap() {
  // BX41_DRIVES names the test drive's map.
  EXPECT_EQ(results_["resolve"].result, (drive_->Root() / "C" / "BX4FPTMP" / "bx4fpmokudata.$$$").string());
  EXPECT_EQ(results_["resolve-lower"].result, (drive_->Root() / "L" / "bx4fptmp" / "bx4fpmokudata.$$$").string());
  EXPECT_EQ(results_["resolve-no-c"].result, "");
  EXPECT_TRUE(results_.count("resolve-no-c"));
}

void PrintTemplates::TheInstalledTemplatesAreUnchanged() {
  for (const auto& [name, bytes] : installed_) {
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_EQ(ReadText(sfs::path(BX41_BIN_DIR) / (name + ".ods")), bytes) << name;
  }
}

void PrintTemplates::ExpectBothViewsPrintAlike(const Chain& chain, const std::string& name) {
  EXPECT_FALSE(chain.states[0].empty());
  EXPECT_EQ(chain.states[0], chain.states[1]);
  EXPECT_TRUE(chain.opened[0]);
  EXPECT_TRUE(chain.opened[1]);
  EXPECT_FALSE(chain.data[0].empty());
  EXPECT_EQ(chain.data[0], chain.data[1]);
  EXPECT_TRUE(chain.readOnly) << "the installed template is writable";
  EXPECT_FALSE(chain.templateBefore.empty());
  EXPECT_EQ(chain.templateAfter, chain.templateBefore);
  EXPECT_EQ(results_[name].result, "0") << name;
  EXPECT_EQ(results_[name].narrow, "0") << name << ": columns narrower than their texts";
}

void PrintTemplates::TheCataloguesPrintChainsInBothViews() {
  ASSERT_TRUE(chain_.installed) << "bx41siryou is not built";
  ExpectBothViewsPrintAlike(chain_, "chain");
  // Every title of the list the program showed is on the print.
  const Cells cells = SheetOf("chain");
  std::string grid;
  for (const std::string& l : chain_.states[0])
    if (l.find("SGdata") != std::string::npos) grid = l;
  int shown = 0;
  for (const char16_t* title : kChainTitles) {
    const std::string t = text::ToUtf8(title);
    if (grid.find(t) == std::string::npos) continue;
    ++shown;
    EXPECT_GE(RowHolding(cells, {t}, 3), 0) << t << " in\n" << SheetText(cells);
  }
  EXPECT_GT(shown, 0) << grid;
}

// The holdings list's 書式印刷 under both views: the same list taken, the
// template of the program folder opened, and every title taken on the sheet.
void PrintTemplates::TheHoldingsListsPrintChainsInBothViews() {
  const Chain& chain = holdingsChain_;
  ASSERT_TRUE(chain.installed) << "bx41siryou is not built";
  ExpectBothViewsPrintAlike(chain, "holdingschain");
  EXPECT_EQ(results_["holdingschain"].low, "0") << "rows lower than their text";
  const Cells cells = SheetOf("holdingschain");
  for (const char16_t* title : kChainTitles)
    EXPECT_GE(RowHolding(cells, {text::ToUtf8(title)}, 0), 0) << text::ToUtf8(title) << " in\n" << SheetText(cells);
}

void PrintTemplates::TheSearchsDetailPrintChainsInBothViews() {
  const Chain& chain = searchChain_;
  ASSERT_TRUE(chain.installed) << "bx41skensaku is not built";
  ExpectBothViewsPrintAlike(chain, "searchchain");
  const Cells cells = SheetOf("searchchain");
  EXPECT_EQ(RowHolding(cells, {"書誌検索結果詳細", "登録番号：2345"}, 0), 0) << SheetText(cells);
  EXPECT_GE(RowHolding(cells, {"タイトル", "1銀河鉄道の夜"}, 0), 0) << SheetText(cells);
}

void PrintTemplates::TheSearchsHitListPrintChainsInBothViews() {
  const Chain& chain = hitChain_;
  ASSERT_TRUE(chain.installed) << "bx41skensaku is not built";
  ExpectBothViewsPrintAlike(chain, "hitchain");
  const Cells cells = SheetOf("hitchain");
  EXPECT_EQ(RowHolding(cells, {"書誌検索結果一覧", "検索キー：ginga"}, 0), 0) << SheetText(cells);
  EXPECT_EQ(RowHolding(cells, {"番号", "登録番号", "タイトル", "シリーズ", "著者"}, 0), 1) << SheetText(cells);
  // Every row of the grid the dialog showed is on the print, with its
  // number and title on one line.
  std::string grid;
  for (const std::string& l : chain.states[0])
    if (l.find("SGitiran") != std::string::npos) grid = l;
  int shown = 0;
  for (int i = 0; i < 3; ++i) {
    const std::string title = text::ToUtf8(kHitTitles[i]);
    if (grid.find(title) == std::string::npos) continue;
    ++shown;
    EXPECT_GE(RowHolding(cells, {"00" + std::to_string(2345 + i), title, "宮沢　賢治"}, 2), 0) << title << " in\n"
                                                                                               << SheetText(cells);
  }
  EXPECT_EQ(shown, 3) << grid;
}

// Each voucher on one page: the title with the date, the own school, then
// a row a value under its label, in the writer's order, as written.
void PrintTemplates::TheLoanVouchersHoldTheirValuesByTheirLabels() {
  const loans::sougo::BorrowedVoucher& b = kBorrowedVoucher;
  const loans::sougo::LentVoucher& l = kLentVoucher;
  const struct {
    const char* name;
    const char* title;
    std::vector<std::pair<std::string, std::u16string>> rows;
  } kVouchers[] = {
      {"loan-voucher", "受入・貸出・返却伝票",
       {{"受入番号", b.acceptNumber}, {"資料番号", b.barcode}, {"タイトル", b.title}, {"分類番号", b.classNumber},
        {"JAN・ISBN", b.jan}, {"貸出校", b.lendingSchool}, {"借受校", kLoanHead.ownSchool}, {"借受期限", b.dueBack},
        {"返却期限", b.userDue}, {"利用者ID", b.userId}, {"利用者", b.userText}}},
      {"lent-voucher", "貸出伝票",
       {{"貸出番号", l.lendNumber}, {"資料番号", l.barcode}, {"タイトル", l.title}, {"分類番号", l.classNumber},
        {"貸出先", l.partnerSchool}, {"貸出日", l.lendDate}, {"返却期限", l.dueDate}, {"状態", l.state},
        {"備考", l.note}}},
  };
  for (const auto& v : kVouchers) {
    SCOPED_TRACE(v.name);
    const Cells cells = SheetOf(v.name);
    ASSERT_EQ(cells.size(), 2 + v.rows.size()) << SheetText(cells, 20);
    EXPECT_EQ(cells[0], (std::vector<std::string>{std::string(v.title) + "　　作成日：2026/12/16"}));
    EXPECT_EQ(cells[1], (std::vector<std::string>{text::ToUtf8(kLoanHead.ownSchool)}));
    for (size_t i = 0; i < v.rows.size(); ++i)
      EXPECT_EQ(cells[2 + i], (std::vector<std::string>{v.rows[i].first, text::ToUtf8(v.rows[i].second)}));
    EXPECT_EQ(results_[v.name].pages, "1");
  }
}

// Every line of the list file in its own row, its fields in the heading's
// columns as written, a deleted entry kept and marked; on the PDF the
// title and heading on every page.
void PrintTemplates::TheLoanListsArePagedAndKeepTheirDeletedEntries() {
  const struct {
    const char* name;
    const char* title;
    std::vector<std::string> heading;
    std::vector<std::u16string> lines;
  } kLists[] = {
      {"loan-list", "借受資料一覧",
       {"受入番号", "受入年月日", "資料番号", "JAN・ISBN", "タイトル", "分類番号", "貸出校", "借受期限", "返却期限", "削除"},
       BorrowedListLines()},
      {"lent-list", "貸出資料一覧",
       {"貸出番号", "資料番号", "タイトル", "分類番号", "貸出校", "貸出日", "返却期限", "状態", "備考", "削除"},
       LentListLines()},
  };
  for (const auto& list : kLists) {
    SCOPED_TRACE(list.name);
    const Result& r = results_[list.name];
    const Cells cells = SheetOf(list.name);
    ASSERT_EQ(cells.size(), 3 + list.lines.size()) << SheetText(cells);
    EXPECT_EQ(cells[0], (std::vector<std::string>{std::string(list.title) + "　　作成日：2026/12/16"}));
    EXPECT_EQ(cells[1], (std::vector<std::string>{text::ToUtf8(kLoanHead.ownSchool)}));
    EXPECT_EQ(cells[2], list.heading);
    EXPECT_EQ(r.titles, "0-2");
    int deleted = 0, wrong = 0;
    for (size_t i = 0; i < list.lines.size() && wrong < 5; ++i) {
      std::vector<std::string> want;
      std::stringstream fields(text::ToUtf8(list.lines[i]));
      for (std::string f; std::getline(fields, f, ',');) want.push_back(f);
      want.resize(9);
      const bool gone = want[0].rfind("*", 0) == 0;
      deleted += gone;
      want.push_back(gone ? "削除済" : "");
      while (!want.empty() && want.back().empty()) want.pop_back();
      if (cells[3 + i] != want) {
        ++wrong;
        ADD_FAILURE() << "line " << i + 1 << ": " << RowText(cells[3 + i]) << "\n want " << RowText(want);
      }
    }
    EXPECT_GT(deleted, 0);
    const std::vector<std::string> pages = Pages(Pdf(list.name));
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(r.pages, std::to_string(pages.size()));
    if (list.lines.size() == kBorrowedLines) {
      EXPECT_GE(pages.size(), 10u) << "a long list on many pages";
    }
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE("page " + std::to_string(p + 1));
      EXPECT_EQ(Count(pages[p], list.title), 1u);
      EXPECT_EQ(Count(pages[p], list.heading[5]), 1u) << "the heading";
      const std::string footer = "ページ " + std::to_string(p + 1) + " / " + std::to_string(pages.size());
      EXPECT_NE(Squeezed(pages[p]).find(footer), std::string::npos) << footer;
    }
  }
}

// A print of the loan desk after another, each a new document of its own
// made from the template (which is open too): each keeps its own sheet,
// the same as one laid out alone, after the later ones; none has a place
// to be saved to, and closing asks nothing.
void PrintTemplates::PrintsInARowEachGiveTheirOwnSheet() {
  const std::map<std::string, std::string> alone = {
      {"row-voucher", "loan-voucher"}, {"row-list", "lent-list"}, {"row-lent-voucher", "lent-voucher"}};
  for (const auto& [name, data] : kPrintsInARow) {
    SCOPED_TRACE(name);
    const Result& r = results_[name];
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(r.url, "") << "a print's document is a new one";
    EXPECT_EQ(r.modified, "False") << "closing would ask to save";
    const Cells cells = SheetOf(name);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells, SheetOf(alone.at(name))) << SheetText(cells);
    EXPECT_EQ(ReadCells(out_ / (name + ".after.cells")), cells) << "a later print changed it";
  }
  EXPECT_NE(SheetOf("row-voucher"), SheetOf("row-list"));
}

// The detailed catalogue's two lines of an item stay on one page: every
// page after the first begins with an item's first, numbered line.
void PrintTemplates::NoPageBeginsInsideAnItem() {
  const Result& r = results_["long-detailed"];
  const Cells cells = SheetOf("long-detailed");
  ASSERT_EQ(cells.size(), size_t(4 + 2 * kLongCatalogueItems)) << SheetText(cells);
  std::vector<int> breaks;
  std::stringstream list(r.breaks);
  // The office pages the whole sheet, its empty rows too: the breaks of
  // the printed rows.
  for (std::string b; std::getline(list, b, ',');)
    if (std::stoi(b) < int(cells.size())) breaks.push_back(std::stoi(b));
  EXPECT_GE(breaks.size(), 40u) << "a long list on many pages";
  EXPECT_EQ(r.pages, std::to_string(breaks.size() + 1));
  for (const int row : breaks) {
    SCOPED_TRACE("page beginning at row " + std::to_string(row));
    EXPECT_EQ((row - 4) % 2, 0);
    EXPECT_EQ(Cell(cells, size_t(row), 0), std::to_string((row - 4) / 2 + 1)) << RowText(cells[size_t(row)]);
  }
  // Pages as full as whole items let them be: none ends more than an item
  // early.
  for (size_t i = 1; i < breaks.size(); ++i)
    EXPECT_LE(std::abs((breaks[i] - breaks[i - 1]) - (breaks[0] - 4)), 2) << "page " << i + 1;
}

// Every layout, the paging, the encodings, the failures and the drive map,
// from one office session and one conversion.
TEST_F(PrintTemplates, LayOutThePrintData) {
  {
    SCOPED_TRACE("EachLayoutHoldsItsLinesInOrder");
    EachLayoutHoldsItsLinesInOrder();
  }
  {
    SCOPED_TRACE("TheDetailedListsSecondLineLeavesTheNumberEmpty");
    TheDetailedListsSecondLineLeavesTheNumberEmpty();
  }
  {
    SCOPED_TRACE("ALongListIsPagedWithItsHeadingOnEveryPage");
    ALongListIsPagedWithItsHeadingOnEveryPage();
  }
  {
    SCOPED_TRACE("FurtherFieldsGoToFurtherColumnsAndTheNextRowKeepsItsColumns");
    FurtherFieldsGoToFurtherColumnsAndTheNextRowKeepsItsColumns();
  }
  {
    SCOPED_TRACE("ThePrintDataIsFoundThroughTheDriveMap");
    ThePrintDataIsFoundThroughTheDriveMap();
  }
  {
    SCOPED_TRACE("TheInstalledTemplatesAreUnchanged");
    TheInstalledTemplatesAreUnchanged();
  }
  {
    SCOPED_TRACE("TheCataloguesPrintChainsInBothViews");
    TheCataloguesPrintChainsInBothViews();
  }
  {
    SCOPED_TRACE("TheHoldingsListsPrintChainsInBothViews");
    TheHoldingsListsPrintChainsInBothViews();
  }
  {
    SCOPED_TRACE("TheSearchsDetailPrintChainsInBothViews");
    TheSearchsDetailPrintChainsInBothViews();
  }
  {
    SCOPED_TRACE("TheSearchsHitListPrintChainsInBothViews");
    TheSearchsHitListPrintChainsInBothViews();
  }
  {
    SCOPED_TRACE("TheLoanVouchersHoldTheirValuesByTheirLabels");
    TheLoanVouchersHoldTheirValuesByTheirLabels();
  }
  {
    SCOPED_TRACE("TheLoanListsArePagedAndKeepTheirDeletedEntries");
    TheLoanListsArePagedAndKeepTheirDeletedEntries();
  }
  {
    SCOPED_TRACE("PrintsInARowEachGiveTheirOwnSheet");
    PrintsInARowEachGiveTheirOwnSheet();
  }
  {
    SCOPED_TRACE("NoPageBeginsInsideAnItem");
    NoPageBeginsInsideAnItem();
  }
}

}  // namespace

namespace {

// Two builds give the same bytes, "mimetype" first and stored, as the
// office suite expects of a document it opens.
TEST(PrintTemplateFiles, AreZippedTheSameWayEveryTime) {
  for (const std::string name : {"BX4fpmoku", "BX4fpsyosiken", "BX4fpsougo"}) {
    SCOPED_TRACE(name);
    testkit::TempDrive drive;
    const sfs::path again = drive.Root() / (name + ".ods");
    const std::string cmd = "/usr/bin/python3 -I '" + std::string(BX41_SOURCE_DIR) + "/print/make_ods.py' '" +
                            BX41_SOURCE_DIR + "/print/templates/" + name + "' '" + BX41_SOURCE_DIR +
                            "/print/basic/BX41Print.xba' '" + again.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string built = ReadText(sfs::path(BX41_BIN_DIR) / (name + ".ods"));
    EXPECT_EQ(ReadText(again), built);
    ASSERT_GT(built.size(), 38u + 46u);
    EXPECT_EQ(built.substr(30, 8), "mimetype");
    EXPECT_EQ(built.substr(8, 2), std::string(2, '\0'));  // stored
    EXPECT_EQ(built.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
  }
}

}  // namespace

namespace {

// install-drive's trusted macro location in a person's LibreOffice
// settings: added to a list LibreOffice wrote, every other setting kept,
// once however often it runs; a file that is no settings file is left as
// it was.
TEST(OfficeTrust, InstallDriveTrustsTheProgramFolderAndKeepsTheRest) {
  testkit::TempDrive temp;
  const sfs::path home = temp.Root() / "home", root = temp.Root() / "drive";
  const sfs::path profile = home / ".config/libreoffice/4/user/registrymodifications.xcu";
  sfs::create_directories(profile.parent_path());
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
      "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  const std::string other =
      "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" "
      "oor:op=\"fuse\"><value>false</value></prop></item>\n";
  std::ofstream(profile) << head << other
                         << "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
                            "oor:name=\"SecureURL\" oor:op=\"fuse\"><value><it>$(work)/macros</it></value></prop></item>\n"
                         << "</oor:items>\n";
  const std::string run = "HOME='" + home.string() + "' XDG_CONFIG_HOME= /usr/bin/python3 -I '" +
                          std::string(BX41_SOURCE_DIR) + "/scripts/install-drive' '" + root.string() + "' '" +
                          BX41_BIN_DIR + "' >'" + (temp.Root() / "out.txt").string() + "' 2>/dev/null";
  std::system(run.c_str());
  std::system(run.c_str());
  const std::string url = "file://" + (root / "D/BX41/Bin").string();
  const std::string settings = ReadText(profile);
  EXPECT_NE(settings.find("<prop oor:name=\"SecureURL\" oor:op=\"fuse\"><value><it>$(work)/macros</it><it>" + url +
                          "</it></value></prop>"),
            std::string::npos)
      << settings;
  EXPECT_EQ(Count(settings, url), 1u) << "trusted once";
  EXPECT_NE(settings.find(other), std::string::npos) << "another setting lost";
  EXPECT_EQ(settings.find("MacroSecurityLevel"), std::string::npos);
  EXPECT_NE(ReadText(temp.Root() / "out.txt").find("trusts " + (root / "D/BX41/Bin").string()), std::string::npos);
  // Not LibreOffice's settings: left as they are.
  std::ofstream(profile) << "<oor:items><broken";
  std::system(run.c_str());
  EXPECT_EQ(ReadText(profile), "<oor:items><broken");
}

// A display of its own (Xvfb, openbox) for a person's prints: with key 9 =
// 1 a print hands the template to the office suite, whose window shows it
// laid out, with its print dialog. Every process started here is ended by
// its id.
class DeskPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "openbox", "xdotool", "soffice"})
      if (!OnPath(program)) GTEST_SKIP() << program << " がありません: the office suite cannot start at a window here";
    std::error_code ec;
    const sfs::path office = sfs::canonical("/usr/bin/soffice", ec).parent_path();
    if (ec || !sfs::exists(office / "libvclplug_genlo.so"))
      GTEST_SKIP() << "the office suite has no windows (libreoffice-calc-nogui): install libreoffice-calc";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) GTEST_SKIP() << "Xvfb did not start";
    display_ = ":" + number;
    wm_ = fork();
    if (wm_ == 0) {
      setenv("DISPLAY", display_.c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("openbox", "openbox", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void TearDown() override {
    for (pid_t pid : office_) kill(pid, SIGKILL);
    for (pid_t* pid : {&wm_, &xvfb_}) {
      if (*pid > 0) {
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
      }
    }
  }

  // The output lines of a command run at the display.
  std::vector<std::string> Lines(const std::string& command) const { return print_tests::DisplayLines(display_, command); }
  std::vector<std::pair<std::string, std::string>> Named() const { return print_tests::NamedWindows(display_); }
  std::vector<std::string> Windows(const std::string& name) const { return print_tests::WindowsNamed(display_, name); }
  std::string WindowNames() const { return print_tests::WindowNames(display_); }
  bool AwaitWindow(const std::string& name, int seconds) const {
    for (int i = 0; i < seconds * 4; ++i) {
      if (!Windows(name).empty()) return true;
      usleep(250000);
    }
    return false;
  }
  // The office's processes by their windows, to end them afterwards.
  void KeepOfficeOf(const std::string& name) {
    for (const std::string& id : Windows(name)) {
      const std::string cmd = "DISPLAY=" + display_ + " xdotool getwindowpid " + id + " 2>/dev/null";
      FILE* out = popen(cmd.c_str(), "r");
      if (!out) continue;
      int pid = 0;
      if (fscanf(out, "%d", &pid) == 1 && pid > 0 && std::find(office_.begin(), office_.end(), pid_t(pid)) == office_.end())
        office_.push_back(pid_t(pid));
      pclose(out);
    }
  }

  pid_t xvfb_ = -1, wm_ = -1;
  std::vector<pid_t> office_;
  std::string display_;
};

// The loan desk's list file and partners, for its prints at the window.
void PutLoanDesk(const testkit::InstalledDrive& drive) {
  const auto put = [&](const sfs::path& file, const std::vector<std::string>& lines) {
    sfs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << testkit::Cp932Lines(lines);
  };
  put(drive.D("BXGYO/BXI/school41.txt"), {"1,27", "2,桜台小学校"});
  put(drive.D("BXGYO/BXI/sougouser.txt"), {"014,川辺小学校,2,南地区", "108,港南小学校,2,南地区"});
  put(drive.D("BXGYO/相互41/kariuke.txt"),
      {"20,20231205,6000000020,,手作りおもちゃ,507,108:港南小学校,20240105,20231225",
       "3,20231201,1108000999,,海のいきもの,481,108:港南小学校,20240110,20231222"});
}

// A person's day at the window, on the drive as install-drive leaves it
// (the drive's home holds no office profile but the trusted program
// folder install-drive wrote): the loan desk's voucher, then its list with
// the voucher still open, then the catalogue's list, each in a window of
// its own named by its laid-out title (only a layout that succeeded names
// it) with the print dialog over it, in Japanese. One office for all.
TEST_F(DeskPrint, PrintsOneAfterAnotherEachShowTheirOwnSheetOnAFreshProfile) {
  testkit::InstalledDrive drive;
  ASSERT_TRUE(drive.Installed("bx41siryou"));
  ASSERT_TRUE(drive.Installed("bx41sougo"));
  std::ofstream(drive.Root() / "C/BX41LENV/bxtanmatu.txt", std::ios::binary) << "1,0\r\n4,0\r\n9,1\r\n";
  PutCatalogue(drive);
  PutLoanDesk(drive);
  const sfs::path user = drive.Root() / "home/.config/libreoffice/4/user";
  const std::string settings = ReadText(user / "registrymodifications.xcu");
  EXPECT_NE(settings.find("<prop oor:name=\"SecureURL\" oor:op=\"fuse\"><value><it>file://" +
                          drive.D("BX41/Bin").string() + "</it></value></prop>"),
            std::string::npos)
      << settings;
  EXPECT_EQ(settings.find("MacroSecurityLevel"), std::string::npos) << "the security level is the office's own";
  EXPECT_FALSE(sfs::exists(user / "basic")) << "a profile the office has never used";
  // The keyboard library of the X connection reads past a string's end
  // under strict string checks: that check is left out for these runs.
  const std::vector<std::string> atTheWindow = {"BX41_UI=qt", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + display_,
                                                "BX41_OPENER=", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0",
                                                "LC_ALL=C.UTF-8"};
  const struct {
    const char* program;
    std::vector<std::string> args, script;
    const char* window;  // the laid-out print's title
  } kPrints[] = {
      {"bx41sougo", {"35"}, {"row TMainForm.SGdata 1", "click TMainForm.BBprint", "close TMainForm"}, "受入・貸出・返却伝票"},
      {"bx41sougo", {"35"}, {"menu TMainForm.N8", "close TMainForm"}, "借受資料一覧"},
      {"bx41siryou", {"24"}, {"click TMainForm.Bselect", "click TMainForm.Bprint"}, "蔵書目録"},
  };
  size_t dialogs = 0;
  for (const auto& print : kPrints) {
    SCOPED_TRACE(print.window);
    const testkit::ProgramRun r = drive.Run(print.program, print.args, print.script, atTheWindow);
    EXPECT_FALSE(r.Shown(std::string(print.program) == "bx41sougo" ? "BX4fpsougo.ods を開けませんでした！"
                                                                   : "BX4fpmoku.ods を開けませんでした！"));
    EXPECT_TRUE(r.Has({"\"event\":\"open\"", "\"verb\":\"Open\""}));
    const bool shown = AwaitWindow(std::string("^") + print.window + ".* - LibreOffice Calc$", 150);
    EXPECT_TRUE(shown) << "no office window of the laid-out " << print.window;
    KeepOfficeOf("LibreOffice");
    // Its print dialog, in Japanese: one more over the sheets.
    bool dialog = false;
    for (int i = 0; shown && i < 240 && !dialog; ++i) {
      dialog = Windows("^印刷$").size() > dialogs;
      if (!dialog) usleep(250000);
    }
    EXPECT_TRUE(dialog) << "no print dialog named 印刷 over " << print.window << "; windows:\n" << WindowNames();
    dialogs = Windows("^印刷$").size();
  }
  // Every print still in its own window.
  for (const auto& print : kPrints) EXPECT_EQ(Windows(std::string("^") + print.window).size(), 1u) << print.window;
  EXPECT_TRUE(sfs::exists(drive.Root() / "C/BX4FPTMP/BX4fpsougo.opened")) << "the template's macro ran";
  // For a person to look at: the screen as it stands.
  if (const char* shot = std::getenv("BX41_DESK_SCREENSHOT"))
    std::system(("DISPLAY=" + display_ + " scrot -o '" + shot + "'").c_str());

  // No opener for the template: the person is told.
  const sfs::path nothing = drive.Root() / "no-programs";
  sfs::create_directories(nothing);
  std::vector<std::string> noOpener = atTheWindow;
  noOpener.push_back("PATH=" + nothing.string());
  noOpener.push_back("XDG_DATA_DIRS=" + nothing.string());
  const testkit::ProgramRun failed =
      drive.Run("bx41siryou", {"24"}, {"click TMainForm.Bselect", "click TMainForm.Bprint"}, noOpener);
  EXPECT_TRUE(failed.Shown("BX4fpmoku.ods を開けませんでした！"));
}

}  // namespace
