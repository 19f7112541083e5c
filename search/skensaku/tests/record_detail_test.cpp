// The record texts cut into the detail's and the hit grid's fields, the
// date texts, the outputs' lines and the lookups' addresses, as tables.
#include "search/skensaku/record_detail.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "search/skensaku/detail_lookups.h"
#include "search/skensaku/detail_outputs.h"
#include "search/skensaku/index_search.h"

namespace search::skensaku {
namespace {

// The cases fix how one text is cut. A semicolon separates the authors, and what follows a slash
// is the reading. A digit after the field letter is dropped, so $T1上 gives 上, while $T一 stays
// whole. A third title goes nowhere.
TEST(RecordDetail, TitlesAndAuthorsTakeTheirFirstOrSecondField) {
  struct Case {
    std::u16string_view text;
    std::u16string_view EbookN, Ebook2N, EwriterN, Ewriter2N, EwriterY;
  } kCases[] = {
      {u"00,000001,$A佐藤一郎;田中花子,$$", u"", u"", u"佐藤一郎", u"田中花子", u""},
      {u"00,000001,$A佐藤一郎/サトウイチロウ,$aサトウ,$$", u"", u"", u"佐藤一郎", u"", u"サトウイチロウ"},
      {u"00,000001,$A山田太郎;鈴木花子;,$$", u"", u"", u"山田太郎", u"鈴木花子", u""},
      {u"00,000001,$T1上,$T2下,$$", u"上", u"下", u"", u"", u""},
      {u"00,000001,$T一,$T二,$T三,$$", u"一", u"二", u"", u"", u""},
  };
  for (const Case& c : kCases) {
    // Narrowing to char spoils the Japanese characters; the ASCII parts of the text remain
    // readable in a failure message.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    BasicRecordFields f;
    ASSERT_EQ(ParseBasicRecord(c.text, f), 0);
    EXPECT_EQ(f.EbookN, c.EbookN);
    EXPECT_EQ(f.Ebook2N, c.Ebook2N);
    EXPECT_EQ(f.EwriterN, c.EwriterN);
    EXPECT_EQ(f.Ewriter2N, c.Ewriter2N);
    EXPECT_EQ(f.EwriterY, c.EwriterY);
  }
  // The publication filter's values come from each record alone.
  EXPECT_EQ(ExtractPublication(u"00,000001,$P図書社,$$").publisher, u"図書社");
  // The second record has no $P and must give an empty publisher, not the one found just before.
  EXPECT_EQ(ExtractPublication(u"00,000002,$T1x,$$").publisher, u"");
  BasicRecordFields none;
  // A text without any field is refused with -1.
  EXPECT_EQ(ParseBasicRecord(u"00,000001", none), -1);
}

TEST(RecordDetail, HoldingsItemsShortTitleAndItemValues) {
  LocalRecordFields f;
  EXPECT_EQ(ParseLocalRecord(u"00,002345,$u20240401,$Q77,$T1坊っちゃん,$$", 0, f), 1);
  EXPECT_EQ(f.AcceptanceDateText, u"20240401");
  EXPECT_EQ(f.LsyosiID, u"77");
  EXPECT_EQ(f.LtitleN, u"坊っちゃん");
  LocalRecordFields first;
  EXPECT_EQ(ParseLocalRecord(u"00,000001,$T1a,$ub,$$", 1, first), 1);
  // The $u after the title is not read in mode 1, so the title is the sole item.
  EXPECT_EQ(first.items.size(), 1u) << "mode 1 reads nothing after the title";
  EXPECT_EQ(ParseLocalRecord(u"none", 0, first), -1);

  std::u16string title = u"old";
  EXPECT_EQ(ExtractShortTitle(u"00,000001,$T1坊っちゃん,$$", u",$T", title), 0);
  EXPECT_EQ(title, u"坊っちゃん");
  EXPECT_EQ(ExtractShortTitle(u"00,000001,$T123456789012345,$$", u",$T", title), 0);
  // Of 123456789012345 the leading 1 is dropped and the next ten characters are kept, which gives
  // 2345678901.
  EXPECT_EQ(title, u"2345678901");
  EXPECT_EQ(ExtractShortTitle(u"00,000001,$A1x,$$", u",$T", title), -1);
  // When the field is missing the call returns -1 and leaves the caller's text as it was.
  EXPECT_EQ(title, u"2345678901");
  // The last item of a text without an end marker runs to the next comma.
  EXPECT_EQ(RecordItems(u"x,$Pabc,def"), (std::vector<RecordItem>{{u'P', u"abc"}}));
}

// A loan flag above zero shows item 1, or item 2 when there is a reservation too; a reservation
// alone shows item 3. A negative loan flag shows item 0 and no date, even with a due date stored.
// A due date of 0 is not blanked: it reads 0年月日.
TEST(RecordDetail, LoanStatesShowTheirItemAndDueDate) {
  struct Case {
    int8_t loan, reserved;
    int32_t due;
    int item;
    std::u16string_view dueText;
  } kCases[] = {
      {0, 2, 0, 3, u""},
      {3, 0, 20240305, 1, u"2024年03月05日"},
      {1, 1, 20191128, 2, u"2019年11月28日"},
      {-2, 0, 20240305, 0, u""},
      {1, 0, 0, 1, u"0年月日"},
  };
  for (const Case& c : kCases) {
    runtime::BookLoanState s;
    s.loanFlag = c.loan, s.reservationFlag = c.reserved, s.dueDate = c.due;
    const LoanDisplay d = LoanDisplayOf(s);
    EXPECT_EQ(d.itemIndex, c.item) << int(c.loan);
    EXPECT_EQ(d.dueText, c.dueText) << int(c.loan);
  }
}

TEST(RecordDetail, DateTexts) {
  // Eight digits are split 4-2-2, and with two separators the month and day are padded to two
  // digits. With one separator nothing is padded: 1999.0101 just gets a slash. An era date such as
  // R5.04.01 passes through unchanged.
  const std::pair<std::u16string_view, std::u16string_view> kAcceptance[] = {
      {u"20240401", u"2024/04/01"}, {u"2023/12/9", u"2023/12/09"}, {u"2023.1.15", u"2023/01/15"},
      {u"1999.0101", u"1999/0101"}, {u"2023/1", u"2023/1"},        {u"R5.04.01", u"R5.04.01"},
      {u"2019/8/5", u"2019/08/05"},
  };
  for (auto [in, out] : kAcceptance) EXPECT_EQ(FormatAcceptanceDate(in), out);
  // The month is padded and the day dropped. A month that is not a number becomes 00, and a year
  // without a dot stays as it is.
  const std::pair<std::u16string_view, std::u16string_view> kYears[] = {
      {u"2021.3", u"2021.03"}, {u"2021.10.5", u"2021.10"}, {u"2021.x", u"2021.00"}, {u"2021", u"2021"}};
  for (auto [in, out] : kYears) EXPECT_EQ(FormatPublicationYear(in), out);
  const text::DateTime t{2024, 3, 5, 9, 8, 7};
  // The text for people has no padding; the stamps below pad each part and keep two digits of the
  // year, so 2024 becomes 24.
  EXPECT_EQ(TodayTextOf(t), u"2024/3/5");
  EXPECT_EQ(DateTimeStampOf(t, false), u"240305090807");
  EXPECT_EQ(DateTimeStampOf(t, true), u"240305090807Q");
  // The value does not fit in 32 bits, so the result has to be wider.
  EXPECT_EQ(ReadTypedNumber(u"9000002345"), 9000002345);
  EXPECT_EQ(ReadTypedNumber(u"abc"), 0);
  // Leading spaces are skipped and reading stops at the first character that is not a digit; with
  // no digit at all the result is 0.
  EXPECT_EQ(ReadTypedNumber(u" 12x"), 12);
}

TEST(RecordDetail, HitRowsFillAndSortAsWholeRows) {
  HitRow row;
  FillHitRowCells(u"00,000001,$THarry Potter,$T2二巻,$A1宮沢,賢治,$p1989.7,$b913.6,$L123,$Q9,$$", row);
  // The two titles are joined by a full-width colon, the space becomes an underscore and the digit
  // of $T2 is dropped.
  EXPECT_EQ(row[2], u"Harry_Potter：二巻");
  EXPECT_EQ(row[6], u"1989.07");
  EXPECT_EQ(row[5], u"913.6");
  EXPECT_EQ(row[10], u"123");
  EXPECT_EQ(row[11], u"9");
  HitRow two;
  FillHitRowCells(u"00,000001,$A甲,$A乙,$$", two);
  EXPECT_EQ(two[4], u"甲：乙");

  // The second argument tells which layout the line has: with 0 the number is the second field,
  // with 1 the first.
  EXPECT_EQ(HitRowNumberText(u" 50 ,000008,星の図鑑", 0), u"000008");
  EXPECT_EQ(HitRowNumberText(u"000008, 50 ,星の図鑑", 1), u"000008");

  // Three of the four rows are filled. The blank one has to stay last in both directions.
  std::vector<HitRow> rows(4);
  const std::u16string_view years[] = {u"2001.01", u"1999.05", u"2010.03"};
  for (int i = 0; i < 3; ++i) {
    rows[i][0] = u"000" + std::u16string(1, char16_t(u'1' + i));
    rows[i][2] = i == 1 ? u"題\"名" : u"題名";
    rows[i][6] = years[i];
    // Columns 12 and 13 repeat the row's own number, so a sort that moved some cells without the
    // others would show up in the comparison.
    rows[i][12] = u"k" + rows[i][0];
    rows[i][13] = rows[i][0];
  }
  auto order = [&] {
    std::vector<std::u16string> out;
    for (const HitRow& r : rows) out.push_back(r[6] + u"/" + r[12] + u"/" + r[13] + u"/" + r[2]);
    return out;
  };
  // False sorts the years downwards, from 2010.03 to 1999.05, and true sorts them upwards.
  // Repeating a sort does not turn it round.
  SortHitRows(rows, 6, false);
  EXPECT_EQ(order(), (std::vector<std::u16string>{u"2010.03/k0003/0003/題名", u"2001.01/k0001/0001/題名",
                                                  u"1999.05/k0002/0002/題\"名", u"///"}));
  SortHitRows(rows, 6, false);
  EXPECT_EQ(order()[0], u"2010.03/k0003/0003/題名") << "twice is as once";
  SortHitRows(rows, 6, true);
  EXPECT_EQ(order(), (std::vector<std::u16string>{u"1999.05/k0002/0002/題\"名", u"2001.01/k0001/0001/題名",
                                                  u"2010.03/k0003/0003/題名", u"///"}));
  std::vector<HitRow> empty(3);
  // Rows with nothing to compare must come through the sort unharmed.
  SortHitRows(empty, 2, true);
  EXPECT_EQ(empty[0][0], u"");
}

TEST(DetailOutputs, ListAndDetailLines) {
  std::vector<HitRow> rows(2);
  rows[0] = {u"0001", u"002345", u"銀河鉄道の夜", u"", u"宮沢　賢治", u"913.6", u"1989.07", u"2024/04/01"};
  // The second row is blank and produces no line, so the file has a heading, the column names and
  // one row.
  EXPECT_EQ(HitListFileLines(0, u"宮沢", u"2024/3/5", false, rows).Lines(),
            (std::vector<std::u16string>{u"書誌検索結果一覧：,宮沢,2024/3/5",
                                         u"番号,登録番号,タイトル,シリーズ,著者,分類番号,出版年,受入年月日",
                                         u"0001,002345,銀河鉄道の夜,,宮沢　賢治,913.6,1989.07,2024/04/01"}));
  // A comma or quote in the phrase is turned into its full-width form, so the phrase remains one
  // field of the line.
  EXPECT_EQ(HitListFileLines(0, u"宮沢,賢治\"", u"2024/3/5", false, {})[0], u"書誌検索結果一覧：,宮沢，賢治＂,2024/3/5");
  EXPECT_EQ(HitListFileLines(1, u"宮沢", u"2024/3/5", true, {})[0], u"0,1,宮沢,2024/3/5");

  const std::u16string bib = PrepareOutputText(u"00,002345,$T1銀河鉄道の夜,$A1宮沢　賢治 x,$z18,$v2345,$$\r\n", 2048);
  const DetailHead head{u"宮沢", u"2345", u"", u"2024/3/5", false};
  // The expected lines show what the two steps change together: number 002345 loses its zeros,
  // spaces become underscores of the same width, each item gets a comma after its letter, and $z
  // is left out.
  EXPECT_EQ(DetailFileLines(0, head, bib, u"").Lines(),
            (std::vector<std::u16string>{u"書誌検索結果詳細：,2024/3/5", u"検索情報：,宮沢,2345,", u"00,2345",
                                         u"$T,1銀河鉄道の夜", u"$A,1宮沢＿賢治_x", u"$v,2345"}));
  EXPECT_EQ(DetailFileLines(1, head, u"", u"").Lines(), (std::vector<std::u16string>{u"1,0,2345,,2024/3/5"}));
}

TEST(DetailLookups, AuthorityAddressesAreEucJpBytes) {
  // Without the variable the built-in host is used, so a value from the surrounding shell cannot
  // upset the expected addresses.
  unsetenv("BX41_AUTHORITY_HOST");
  const std::u16string base = u"http://bx41-authority.invalid/auth/ndla/?qw=";
  // Each EUC-JP byte becomes a percent sign and two hex digits, plain letters included. 𠮷 has no
  // code in that set and is sent as a single question mark, %3f.
  const std::pair<std::u16string_view, std::u16string_view> kCases[] = {
      {u"宮沢　賢治", u"%b5%dc%c2%f4%a1%a1%b8%ad%bc%a3"},
      {u"𠮷田", u"%3f%c5%c4"},
      {u"ＡＢ", u"%a3%c1%a3%c2"},
      {u"Abc", u"%41%62%63"},
  };
  for (auto [name, qw] : kCases) EXPECT_EQ(AuthorityAddress(name), base + std::u16string(qw) + u"&g=all");
  EXPECT_EQ(AuthorityAddress(u""), u"");
  // Without a slash the heading is cut at the double hyphen; with one it is cut at the slash and
  // the hyphens stay.
  EXPECT_EQ(SubjectLookupName(u"宮沢賢治--研究"), u"宮沢賢治");
  EXPECT_EQ(SubjectLookupName(u"日本--歴史/江戸時代"), u"日本--歴史");
  const std::u16string sixty(60, u'漢');
  const std::u16string cut = AuthorityAddress(sixty);
  // Sixty kanji would be 120 bytes. The cut at 100 leaves 300 characters of escapes, and the 6 are
  // the ending &g=all.
  EXPECT_EQ(cut.size(), base.size() + 100 * 3 + 6) << "50 kanji, 100 bytes";
  setenv("BX41_AUTHORITY_HOST", "127.0.0.1:8080/", 1);
  // The variable takes effect after earlier calls, so it is not read just once, and its trailing
  // slash is not doubled in the address.
  EXPECT_EQ(AuthorityAddress(u"A"), u"http://127.0.0.1:8080/auth/ndla/?qw=%41&g=all");
  unsetenv("BX41_AUTHORITY_HOST");
}

TEST(DetailLookups, OpenBooksMatchTheTitleAndOpenWellFormedCards) {
  unsetenv("BX41_OPENBOOK_HOST");
  const std::vector<std::u16string> list = {u"銀河鉄道の夜,ぎんがてつどうのよる,81,456", u"Tom Sawyer,x,1,2",
                                            u"吾輩は猫である,x,148,789,extra", u"short,1,2"};
  EXPECT_EQ(FindOpenBookLines(list, u"銀河鉄道の夜"), (std::vector<std::u16string>{list[0]}));
  // The title is cut at its first space, so Tom Thumb looks for Tom and finds Tom Sawyer.
  EXPECT_EQ(FindOpenBookLines(list, u"Tom Thumb"), (std::vector<std::u16string>{list[1]}));  // key "Tom"
  EXPECT_EQ(FindOpenBookLines(list, u"吾輩は猫である"), (std::vector<std::u16string>{list[2]}));
  // An empty title finds nothing instead of matching every line.
  EXPECT_TRUE(FindOpenBookLines(list, u"").empty());
  EXPECT_TRUE(FindOpenBookLines({}, u"銀河").empty());
  // The third field is padded to six digits, 81 to 000081, while the fourth is used as it stands.
  EXPECT_EQ(OpenBookAddress(list[0]), u"http://bx41-openbook.invalid/cards/000081/card456.html");
  EXPECT_EQ(OpenBookAddress(u"t,x,81a,456"), u"");
  // Both numbers must consist of digits, so a value with slashes or dots cannot change the path of
  // the address.
  EXPECT_EQ(OpenBookAddress(u"t,x,81,4/../5"), u"");
  EXPECT_EQ(OpenBookAddress(list[2]), u"") << "five fields open nothing";
}

}  // namespace
}  // namespace search::skensaku
