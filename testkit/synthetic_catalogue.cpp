/*
 * Fills a catalogue in one loop over the record numbers, feeding two independent sources of data.
 * The titles, authors, publishers and subjects come from a seeded generator, while codes, dates,
 * prices and ISBNs are arithmetic on the record number. Each pass writes the bibliographic and the
 * holdings record at once but only collects the state entry, which goes out with its block. The
 * control record follows the loop, when all blocks are written.
 */
#include "testkit/synthetic_catalogue.h"

#include <random>
#include <span>

#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/records/record_state.h"

namespace testkit {
namespace {

using Texts = std::vector<std::u16string>;

// Words of the titles: a few very common ones (so that some phrases hit
// 10,000 records or more), the rest of a long tail.
const Texts kCommon = {u"日本", u"宇宙", u"歴史", u"科学", u"図書館", u"物語"};
const Texts kWords = {u"動物", u"植物", u"地球", u"世界", u"音楽", u"数学", u"文化", u"社会", u"自然", u"未来",
                      u"冒険", u"探検", u"料理", u"旅行", u"昆虫", u"天気", u"海洋", u"鉄道", u"宝石", u"伝説",
                      u"ものがたり", u"おはなし", u"なぞなぞ", u"ロボット", u"コンピュータ", u"サッカー", u"ピアノ",
                      u"恐竜", u"星座", u"火山", u"森林", u"砂漠", u"都市", u"農業", u"医学", u"工作", u"絵本"};
const Texts kSurnames = {u"佐藤", u"鈴木", u"高橋", u"田中", u"伊藤", u"渡辺", u"山本", u"中村", u"小林", u"加藤"};
const Texts kGiven = {u"一郎", u"花子", u"健太", u"美咲", u"翔", u"陽子", u"大輔", u"真理"};
const Texts kPublishers = {u"岩波書店", u"講談社", u"小学館", u"偕成社", u"福音館書店", u"ポプラ社"};

// Pads with zeros on the left and never cuts: Digits(7, 2) gives "07", while a number longer than
// the width keeps all its digits.
std::u16string Digits(int value, int width) {
  std::u16string s = text::IntToText(value);
  return s.size() < size_t(width) ? std::u16string(width - s.size(), u'0') + s : s;
}

const Texts kExpenses = {u"図書費", u"学級費", u"特別予算", u"寄付金"};
const Texts kMaterials = {u"図書", u"AV資料", u"雑誌", u"その他"};
const Texts kAcquisitions = {u"購入", u"寄贈"};
const Texts kShops = {u"駅前書店", u"中央書房", u"みどり堂"};

// Codes count from 1, so code 2 takes names[1]: Code(2, kAcquisitions) gives "2:寄贈". Zero or a
// code past the table still gives a field, with 不明 as its name.
std::u16string Code(int code, const Texts& names) {
  return text::IntToText(code) + u":" + (code >= 1 && size_t(code) <= names.size() ? names[size_t(code) - 1] : u"不明");
}

// The holdings catalogue's items of record n, drawn from n alone.
std::u16string HoldingCodes(int n, const SyntheticCodes& c) {
  // Prices run from 800 to 3000 in steps of 100. Record 25 gets 800 + 2 * 100 = 1000, and its $d
  // is 1000 * 11 / 10 = 1100 in whole numbers.
  const int price = 800 + n % 23 * 100;
  return u",$G" + text::IntToText(n % 7000 + 1) + u",$M" + Code(1 + n % 3, kShops) + u",$Y" + Code(c.expense, kExpenses) +
         u",$q" + Code(c.material, kMaterials) + u",$y" + Code(c.acquisition, kAcquisitions) + u",$B" +
         (n % 9 == 0 ? u"郷土" : u"一般") + u",$u" + text::IntToText(c.date / 10000) + u"/" +
         text::IntToText(c.date / 100 % 100) + u"/" + text::IntToText(c.date % 100) + u",$c" + text::IntToText(price) +
         u",$d" + text::IntToText(price * 11 / 10) + u",$f" + text::IntToText(n % 10);
}

}  // namespace

// Different moduli keep the codes from moving in step. Record 97 has expense 0 (unset), material 1
// + 97 % 3 = 2, acquisition 1 and status 1; its date is year 1981 + 17, month 1 + 1, day 1 + 13,
// so 19980214. Days stop at 28, which makes each date valid in any month.
SyntheticCodes SyntheticCodesOf(int n) {
  SyntheticCodes c;
  c.expense = n % 97 == 0 ? 0 : 1 + n % 4;
  c.material = n % 50 == 0 ? 4 : 1 + n % 3;
  c.acquisition = n % 5 == 0 ? 2 : 1;
  c.status = n % 101 == 0 ? 2 : 1;
  c.date = (1981 + n % 40) * 10000 + (1 + n % 12) * 100 + 1 + n % 28;
  return c;
}

void CreateCatalogueFolders() {
  for (const char16_t* f : {u"\\BXDAT\\ZBDATA41", u"\\BXDAT\\ZLDATA41", u"\\BXDAT\\BXZFLAG41", u"\\BXGYO\\BXI",
                            u"\\BXGYO\\BXLGS41"})
    fs::CreateDirectories(f);
}

// Numbers that differ by a multiple of 100000000 share an ISBN. For number 1 the twelve digits are
// 978400000001, their weighted sum is 9 + 21 + 8 + 12 + 3 = 53, and the check digit is 10 - 3 = 7.
// The outer % 10 turns a result of 10 into 0.
std::u16string SyntheticIsbn(int number) {
  std::u16string isbn = u"9784" + Digits(number % 100000000, 8);
  int sum = 0;
  for (size_t i = 0; i < isbn.size(); ++i) sum += (isbn[i] - u'0') * (i % 2 == 0 ? 1 : 3);
  return isbn + char16_t(u'0' + (10 - sum % 10) % 10);
}

std::vector<SyntheticRecord> WriteSyntheticCatalogue(const SyntheticCatalogueOptions& options) {
  const int records = options.records;
  std::mt19937 random(options.seed);
  // Both helpers advance the one generator, so adding, dropping or moving a call changes the texts
  // of everything drawn after it. Anything new that must leave existing records alone has to be
  // computed from n instead.
  auto pick = [&](const Texts& from) { return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)]; };
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
  std::vector<SyntheticRecord> out;
  std::string states;
  for (int n = 1; n <= records; ++n) {
    SyntheticRecord r;
    // An index key's bucket is that of its first two units: "日本" leads
    // an eighth of the titles, so that its phrase hits 10,000 of 100,000.
    if (chance(12)) r.title += u"日本";
    else if (chance(15)) r.title += pick(kCommon);
    r.title += pick(kWords);
    if (chance(40)) r.title += u"の" + pick(kWords);
    if (chance(10)) r.title += pick(kCommon);
    r.author = pick(kSurnames) + u"／" + pick(kGiven);
    r.publisher = pick(kPublishers);
    r.subject = pick(kWords);
    const std::u16string year = text::IntToText(1980 + n % 40);
    std::u16string holding = u",$v" + text::IntToText(n) + u",$T1" + r.title;
    std::u16string isbnField;
    if (options.details) {
      // Nothing in this branch touches the generator, so the next record's draws stay where they
      // were.
      r.isbn = SyntheticIsbn(n);
      isbnField = u",$i" + r.isbn;
      // Accepted in the year after publication, month and day from the number.
      holding += u",$G" + Digits(n, 6) + u",$u" + text::IntToText(1981 + n % 40) + Digits(1 + n % 12, 2) +
                 Digits(1 + n % 28, 2);
    }
    const SyntheticCodes codes = SyntheticCodesOf(n);
    std::u16string listPrice;
    if (options.holdings) {
      holding += HoldingCodes(n, codes);
      listPrice = u",$C" + text::IntToText(1000 + n % 17 * 100);
    }
    runtime::WriteBibRecord(n, u",$v" + text::IntToText(n) + u",$T1" + r.title + u",$A1" + r.author + u",$P" +
                                   r.publisher + u",$p" + year + isbnField + listPrice + u",$K" + r.subject + u",$b" +
                                   text::IntToText(n % 1000) + u",$$");
    runtime::WriteHoldingRecord(n, holding + u",$$");
    // One state file per block of 1000.
    runtime::RecordStateEntry e;
    e.registrationNumber = n;
    // Without holdings one record in 211 gets status 4; with holdings this value is replaced below
    // by the status from SyntheticCodesOf.
    e.status = n % 211 == 0 ? 4 : 1;
    if (options.holdings) {
      e.status = static_cast<int8_t>(codes.status);
      e.acceptanceDate = codes.date;
      e.expenseItemCode = static_cast<int16_t>(codes.expense);
      e.acquisitionTypeCode = static_cast<int16_t>(codes.acquisition);
      e.materialTypeCode = static_cast<int8_t>(codes.material);
    }
    // Entries are 40 bytes each and lie in number order, so record n starts at (n - 1) % 1000 * 40
    // in its file: record 1002 is at byte 40 of block 1. The span is taken after the resize
    // because growing the string may move its storage.
    states.resize(states.size() + 40);
    e.Encode(std::span<char, 40>(states.data() + states.size() - 40, 40));
    // A block is written when full or at the last record, and the buffer is then emptied for the
    // next. With 2500 records, blocks 0 and 1 hold 1000 entries each and block 2 holds 500.
    if (n % 1000 == 0 || n == records) {
      fs::WriteFile(runtime::RecordStateFilePath((n - 1) / 1000), states);
      states.clear();
    }
    out.push_back(std::move(r));
  }
  // Numbers start at 1, so 2000 records end in block 1, not 2. With no records the division gives
  // 0, as -1 / 1000 truncates towards zero.
  runtime::WriteControlRecord({.recordCount = records, .lastRegistrationNumber = records,
                               .highestBlockIndex = (records - 1) / 1000});
  return out;
}

}  // namespace testkit
