// The per-library code tables: loading the V4 CSV files and the V3.2
// binary tables, the panel's add and delete, the saves, and the detection
// over V4 and V3.2 record texts, on a temporary drive.
#include <gtest/gtest.h>

#include <filesystem>

#include "convert/core/library_lists.h"
#include "convert/core/run_state.h"
#include "platform/text/codec.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace convert {
namespace {

using Texts = std::vector<std::u16string>;
using testkit::Cp932Lines;

// A fixed-size record: CP932 name bytes at `at`, the rest NUL.
std::string Cp932Record(size_t size, std::u16string_view name, size_t at = 0) {
  // The record keeps exactly `size` bytes, because the bytes replaced and the bytes put in are cut
  // to the same length. A name that fills the space leaves no closing NUL. `at` must not exceed
  // `size`, or the unsigned `size - at` wraps round.
  std::string r(size, '\0');
  const std::string b = text::ToCp932(name);
  r.replace(at, std::min(b.size(), size - at), b.substr(0, size - at));
  return r;
}

// Builds a 22-byte shop record: the rate in bytes 0 and 1, low byte first, the rounding flag in
// byte 3, and up to 18 name bytes from byte 4. A rate of 12 becomes 0c 00 and -5 becomes fb ff.
// Byte 2 stays NUL.
std::string ShopRecordBytes(int16_t rate, char rounding, std::u16string_view name) {
  std::string r = Cp932Record(22, name, 4);
  r[0] = static_cast<char>(rate & 0xff);
  r[1] = static_cast<char>((rate >> 8) & 0xff);
  r[3] = rounding;
  return r;
}

// A V4 holdings record: UTF-16LE text padded with NUL to 1024 bytes.
std::string V4Record(std::u16string_view t) {
  std::string r(1024, '\0');
  // The record holds 512 UTF-16 units of two bytes each, so longer text is cut there and the size
  // stays at 1024.
  for (size_t i = 0; i < t.size() && i < 512; ++i) {
    r[i * 2] = static_cast<char>(t[i] & 0xff);
    r[i * 2 + 1] = static_cast<char>(t[i] >> 8);
  }
  return r;
}

// The position of a line counts as well as its text: rows stay unsorted and an empty line stays as
// an empty entry. One trailing comma at most is cut, so "3,寄付,," becomes "3,寄付,". A table whose
// file is absent gives -1 and stays empty.
TEST(CodeTables, V4LoadKeepsFileOrderAndCutsOnlyTrailingCommas) {
  testkit::TempDrive drive;
  RunState state(Source::kV4);
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\HIMOKU.csv", u"1,図書費,\r\n2,消耗品\r\n3,寄付,,\r\n\r\n4,予備\r\n");
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\TANA.csv", u"5,  雑誌\r\n3,  図書,\r\n");
  EXPECT_EQ(LoadCodeTable(state.lists, CodeTable::kHimoku), 0);
  EXPECT_EQ(state.lists.Shown(CodeTable::kHimoku), (Texts{u"1,図書費", u"2,消耗品", u"3,寄付,", u"", u"4,予備"}));
  EXPECT_EQ(LoadCodeTable(state.lists, CodeTable::kTana), 0);
  EXPECT_EQ(state.lists.Shown(CodeTable::kTana), (Texts{u"5,  雑誌", u"3,  図書"}));
  EXPECT_EQ(LoadCodeTable(state.lists, CodeTable::kBetu), -1);
  EXPECT_TRUE(state.lists.Shown(CodeTable::kBetu).empty());
}

TEST(CodeTables, V4AffiliationsBehindBuiltinsAndSavedFromPositionTwo) {
  testkit::TempDrive drive;
  RunState state(Source::kV4);
  // The load reports the absent file with -1, yet the two built-in entries are still in the table.
  // They take positions 0 and 1, which is why the save starts at position 2.
  EXPECT_EQ(LoadCodeTable(state.lists, CodeTable::kSyozoku), -1);
  EXPECT_EQ(state.lists.Shown(CodeTable::kSyozoku), (Texts{u"0a,開架", u"0b,閉架"}));
  // Only the built-ins: nothing is written.
  EXPECT_EQ(SaveV4PanelTables(state.lists).code, 0);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\BXI\\KYOUKA.csv"));

  drive.WriteCp932(u"D:\\BXGYO\\BXI\\KYOUKA.csv", u"3,国語\r\n7,数学\r\n");
  // Loading a second time replaces what was there and puts the built-ins in front once, not twice.
  EXPECT_EQ(LoadCodeTable(state.lists, CodeTable::kSyozoku), 0);
  EXPECT_EQ(state.lists.Shown(CodeTable::kSyozoku), (Texts{u"0a,開架", u"0b,閉架", u"3,国語", u"7,数学"}));
  EXPECT_EQ(SaveV4PanelTables(state.lists).code, 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\KYOUKA.csv"), Cp932Lines({u"3,国語", u"7,数学"}));
}

// The panel's list and the stored records differ: the line "8" has no name and is not shown, but
// it is kept and saved. Delete takes a position in the shown list, so position 1 means "4,C書店",
// the third line of the file. Taking it as a record index would remove "8" instead.
TEST(CodeTables, ShopRecordsKeepTheirLinesThroughADelete) {
  testkit::TempDrive drive;
  RunState state(Source::kV4);
  drive.WriteCp932(u"D:\\BXGYO\\BXI\\MISE.csv", u"2,B書店,5,0:税と一括計算,1:四捨五入\r\n8\r\n4,C書店\r\n");
  EXPECT_EQ(LoadCodeTable(state.lists, CodeTable::kShop), 0);
  EXPECT_EQ(state.lists.Shown(CodeTable::kShop), (Texts{u"2,B書店", u"4,C書店"}));
  EXPECT_TRUE(state.lists.Delete(CodeTable::kShop, 1));
  // One shown entry is left, so position 1 is now out of range and nothing is deleted, although
  // two records are still stored.
  EXPECT_FALSE(state.lists.Delete(CodeTable::kShop, 1));
  EXPECT_EQ(SaveV4PanelTables(state.lists).code, 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\MISE.csv"), "2,B" + testkit::Cp932(u"書店") + ",5," +
                                                          testkit::Cp932(u"0:税と一括計算,1:四捨五入") + "\r\n8\r\n");
  // Add does not look for the same name: B書店 is already there under code 2. The two given fields
  // are filled up with rate 0 and the default tax and rounding texts.
  state.lists.Add(CodeTable::kShop, u"9,B書店");
  EXPECT_EQ(state.lists.Shops().back().line, u"9,B書店,0,0:税と一括計算,1:四捨五入");
  state.lists.Add(CodeTable::kHimoku, u"");
  EXPECT_EQ(state.lists.Shown(CodeTable::kHimoku), Texts{u""});
}

// A V3.2 record has no code field; its position in the file is its code. Records with an empty
// name are left out without moving the later codes: D書店 is record 1, record 2 is blank, and E書店
// still gets 3.
TEST(CodeTables, V32BinaryTablesCountWholeRecordsAndKeepCodes) {
  testkit::TempDrive drive;
  RunState state(Source::kV32);
  drive.WriteBytes(u"D:\\BIBGYO\\BXI\\SYOTEN.bxi", Cp932Record(22, u"") + ShopRecordBytes(12, 1, u"D書店") +
                                                        ShopRecordBytes(7, 1, u"") + ShopRecordBytes(-5, 0, u"E書店") +
                                                        ShopRecordBytes(150, 0, u"F書店"));
  EXPECT_EQ(LoadV32CodeTable(state.lists, CodeTable::kShop), 0);
  // The rates -5 and 150 are out of range and become 0, while 12 is kept. Rounding byte 1 gives
  // "1:四捨五入" and 0 gives "0:切り捨て".
  EXPECT_EQ(state.lists.ShopLines().Lines(),
            (Texts{u"1,D書店,12,0:税と一括計算,1:四捨五入", u"3,E書店,0,0:税と一括計算,0:切り捨て",
                   u"4,F書店,0,0:税と一括計算,0:切り捨て"}));
  // For V3.2 the panel shows the whole shop line, where V4 shows the code and name alone.
  EXPECT_EQ(state.lists.Shown(CodeTable::kShop), state.lists.ShopLines().Lines());

  drive.WriteBytes(u"D:\\BIBGYO\\BXI\\TANA.BXI",
                   Cp932Record(12, u"") + Cp932Record(12, u"") + Cp932Record(12, u"x") + Cp932Record(12, u"") +
                       Cp932Record(12, u"Ａ棚"));
  EXPECT_EQ(LoadV32CodeTable(state.lists, CodeTable::kTana), 0);
  EXPECT_EQ(state.lists.Shown(CodeTable::kTana), (Texts{u"2,x", u"4,Ａ棚"}));
  // Three whole records and a part: records 1 and 2; a 12-byte name
  // without NUL is taken whole.
  drive.WriteBytes(u"D:\\BIBGYO\\BXI\\HIMOKU.BXI",
                   Cp932Record(12, u"") + Cp932Record(12, u"ABCDEFGHIJKL") + Cp932Record(12, u"図書") + "12345");
  EXPECT_EQ(LoadV32CodeTable(state.lists, CodeTable::kHimoku), 0);
  EXPECT_EQ(state.lists.Shown(CodeTable::kHimoku), (Texts{u"1,ABCDEFGHIJKL", u"2,図書"}));
  // The record size depends on the table: 22 bytes here, 12 for TANA and HIMOKU. With the wrong
  // size the positions, and so the codes, would shift.
  drive.WriteBytes(u"D:\\BIBGYO\\BXI\\betti.BXI", Cp932Record(22, u"") + Cp932Record(22, u"大型本"));
  EXPECT_EQ(LoadV32CodeTable(state.lists, CodeTable::kBetu), 0);
  EXPECT_EQ(state.lists.Shown(CodeTable::kBetu), Texts{u"1,大型本"});
  EXPECT_EQ(LoadV32CodeTable(state.lists, CodeTable::kSyozoku), -1);
  // The three material kinds are there without a load, while the acquisition table starts empty.
  EXPECT_EQ(state.lists.Shown(CodeTable::kSiryou), (Texts{u"1,図書資料", u"2,AV資料", u"3,その他"}));
  EXPECT_TRUE(state.lists.Shown(CodeTable::kUkeire).empty());
}

TEST(CodeTables, V32SavesPanelFromPositionZeroAndBasicStepWithoutSyubetu) {
  testkit::TempDrive drive;
  RunState state(Source::kV32);
  state.lists.Add(CodeTable::kSyozoku, u"1,国語,x");
  state.lists.Add(CodeTable::kUkeire, u"1,購入");
  // The folder step has made \BXGYO\BXI before the basic-data step.
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\BXI"));
  // The basic-data save writes each entry whole, including the third field "x". It leaves out
  // SYUBETU.csv although that table has an entry.
  EXPECT_EQ(SaveCodeTables(state.lists).code, 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\KYOUKA.csv"), Cp932Lines({u"1,国語,x"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\SIRYOU.csv"), Cp932Lines({u"1,図書資料", u"2,AV資料", u"3,その他"}));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\BXI\\SYUBETU.csv"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\BXI\\MISE.csv"));
  // The panel save replaces the same KYOUKA.csv, now with code and name only, and also writes
  // SYUBETU.csv. V3.2 has no built-in affiliations, so the entry at position 0 must be written
  // too.
  EXPECT_EQ(SaveV32PanelTables(state.lists).code, 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\KYOUKA.csv"), Cp932Lines({u"1,国語"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\SYUBETU.csv"), Cp932Lines({u"1,購入"}));
}

// The two saves treat a failure differently. The V4 panel save stops at the first file it cannot
// write and returns its path without the drive: MISE.csv is written, HIMOKU.csv fails, TANA.csv is
// never reached. The basic-data save reports the failure but goes on with the later tables.
TEST(CodeTables, AFolderInAFilesPlaceFailsTheSaveAndLeavesTheOthers) {
  testkit::TempDrive drive;
  RunState v4(Source::kV4);
  v4.lists.Add(CodeTable::kShop, u"1,A");
  v4.lists.Add(CodeTable::kHimoku, u"1,B");
  v4.lists.Add(CodeTable::kTana, u"1,C");
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\BXI\\HIMOKU.csv"));
  const SaveResult r = SaveV4PanelTables(v4.lists);
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(r.path, u"\\BXGYO\\BXI\\HIMOKU.csv");
  EXPECT_TRUE(drive.Exists(u"D:\\BXGYO\\BXI\\MISE.csv"));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\BXI\\TANA.csv"));
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXGYO\\BXI\\HIMOKU.csv")));

  RunState v32(Source::kV32);
  v32.lists.Add(CodeTable::kShop, u"1,A");
  v32.lists.Add(CodeTable::kTana, u"1,C");
  // The first half left a real MISE.csv here, and a folder cannot be made until that file is gone.
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\BXI\\MISE.csv"));
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\BXI\\MISE.csv"));
  const SaveResult s = SaveCodeTables(v32.lists);
  EXPECT_NE(s.code, 0);
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\TANA.csv"), Cp932Lines({u"1,C"}));
}

TEST(Detection, RecordNumbersAndNormalisedTexts) {
  // The number comes from the $v field: -1 means there is none, -2 that it is too long, and 0 that
  // it is not a number.
  const std::pair<std::u16string_view, int32_t> numbers[] = {
      {u"00,000101,$v101,$M7", 101}, {u"$M7,$Mx", -1}, {u",$v12345678901234567890123,$a", -2}, {u",$vx,$a", 0}};
  for (const auto& [t, n] : numbers) EXPECT_EQ(PickRecordNumber(t), n) << std::string(t.begin(), t.end());
  // The leading underscore and both half-width and full-width blanks go. The "図書館・" prefix is
  // dropped for affiliations alone.
  EXPECT_EQ(NormaliseLibraryText(u"_新 規　費 目", CodeTable::kHimoku), u"新規費目");
  EXPECT_EQ(NormaliseLibraryText(u"図書館・閉架", CodeTable::kSyozoku), u"閉架");
  EXPECT_EQ(NormaliseLibraryText(u"図書館・閉架", CodeTable::kBetu), u"図書館・閉架");
}

TEST(Detection, V4AddsUnknownNamesOnceAndNotesThem) {
  testkit::TempDrive drive;
  std::string buffer;
  RunState state(Source::kV4);
  state.lists.Add(CodeTable::kShop, u"1,A書店");
  state.lists.Add(CodeTable::kHimoku, u"3,図書費");
  const std::u16string t = u"00,000101,$v101,$M7:F書店,$Y_図 書 費,$Z図書館・閉架,$B未設定,$$";
  // The second record repeats the first and the five-byte tail is no whole record, so neither may
  // add anything. The second run checks the same for a file read again.
  drive.WriteBytes(u"D:\\BXDAT\\ZLDATA\\LSYOSI0", V4Record(t) + V4Record(t) + "short");
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(DetectV4File(state.lists, u"\\BXDAT\\ZLDATA\\LSYOSI0", buffer));
    // The code written in the record, 7, is not used: F書店 gets 2, one above the last entry's code.
    // The other values add nothing, being known after normalising, built in, or the placeholder
    // 未設定.
    EXPECT_EQ(state.lists.Shown(CodeTable::kShop), (Texts{u"1,A書店", u"2,F書店"}));
    EXPECT_EQ(state.lists.Shops().back().line, u"2,F書店,0,0:税と一括計算,1:四捨五入");
    EXPECT_EQ(state.lists.Shown(CodeTable::kHimoku), Texts{u"3,図書費"});
    EXPECT_EQ(state.lists.Shown(CodeTable::kSyozoku), (Texts{u"0a,開架", u"0b,閉架"}));
    EXPECT_TRUE(state.lists.Shown(CodeTable::kBetu).empty());
    EXPECT_EQ(state.lists.needsEdit.Lines(), Texts{u"101/書店/2,F書店"});
  }
  EXPECT_FALSE(DetectV4File(state.lists, u"\\BXDAT\\ZLDATA\\LSYOSI1", buffer));
  DetectRecord(state.lists, Source::kV4, u",$M書店未設定,$Z開架,$Z図書館・開架,$F12:Q棚");
  EXPECT_EQ(state.lists.Shown(CodeTable::kShop).size(), 2u);
  EXPECT_EQ(state.lists.Shown(CodeTable::kTana), Texts{u"2,Q棚"});
  EXPECT_EQ(state.lists.needsEdit.Lines().back(), u"-1/書棚/2,Q棚");
  // Built-ins read as code 0: the first real affiliation gets 1.
  DetectRecord(state.lists, Source::kV4, u",$Z理科");
  EXPECT_EQ(state.lists.Shown(CodeTable::kSyozoku).back(), u"1,理科");
}

TEST(Detection, NewCodesFollowTheLastNonEmptyEntry) {
  // The last non-empty entry decides, not the highest code: after "5,P", "2,Q" and an empty entry
  // the new code is 3. A code that is no number counts as 0, so "x,Q" leads to 1. An empty table
  // starts at 2.
  const std::pair<Texts, std::u16string> cases[] = {
      {{u"4,P", u"", u"x,Q"}, u"1,N"}, {{}, u"2,N"}, {{u"5,P", u"2,Q", u""}, u"3,N"}, {{u"1,X", u"2,Y"}, u"3,N"}};
  for (const auto& [entries, added] : cases) {
    RunState state(Source::kV4);
    for (const auto& e : entries) state.lists.Add(CodeTable::kBetu, e);
    DetectRecord(state.lists, Source::kV4, u",$BN,$$");
    EXPECT_EQ(state.lists.Shown(CodeTable::kBetu).back(), added);
  }
  // A value is cut at 300 units, a name after a colon at 100.
  RunState state(Source::kV4);
  DetectRecord(state.lists, Source::kV4, u",$F" + std::u16string(400, u'あ'));
  EXPECT_EQ(state.lists.Shown(CodeTable::kTana).back(), u"2," + std::u16string(300, u'あ'));
  // The whole value is 202 units, below the limit of 300, so only the limit on the name can
  // shorten it here.
  DetectRecord(state.lists, Source::kV4, u",$B1:" + std::u16string(200, u'い'));
  EXPECT_EQ(state.lists.Shown(CodeTable::kBetu).back(), u"2," + std::u16string(100, u'い'));
}

TEST(Detection, V32KeepsPlaceholdersAndStoresBlanksFullWidth) {
  testkit::TempDrive drive;
  std::string buffer;
  RunState state(Source::kV32);
  // In a V3.2 record the text starts at byte 80 of 2048.
  std::string rec = Cp932Record(2048, u",$MG 書店,$B未設定", 80);
  drive.WriteBytes(u"D:\\BIBDAT\\ZSYOSI\\SYOSI.07", rec + rec);
  ASSERT_TRUE(DetectV32File(state.lists, u"\\BIBDAT\\ZSYOSI\\SYOSI.07", buffer));
  // The second, equal record adds no entry, so the half-width blank in it must match the
  // full-width one already stored.
  EXPECT_EQ(state.lists.Shown(CodeTable::kShop), Texts{u"2,G　書店"});
  EXPECT_EQ(state.lists.Shops().back().line, u"2,G　書店,0,0:税と一括計算,1:四捨五入");
  EXPECT_EQ(state.lists.Shown(CodeTable::kBetu), Texts{u"2,未設定"});
  EXPECT_TRUE(state.lists.needsEdit.Lines().empty());
}

// The one-pass scan of a record gives what each detector finds on its own.
TEST(Detection, OnePassAgreesWithEachDetectorAlone) {
  // With this value the field is 300 units long including its "$M" tag, and 301 with the added
  // "y", so the texts lie on both sides of that length. The $v texts do the same with 18 and 19
  // digits.
  const std::u16string longValue(298, u'x');
  const std::u16string texts[] = {
      u",$,$M書店A,$Y費目", u",$MA:B,$MC", u",$v12,$Mみ,$F", u",$M" + longValue + u",$Yz", u",$M" + longValue + u"y,$Yz",
      u",$v123456789012345678,$M1", u",$v1234567890123456789,$M1", u"$M0,$Z図書館・開架,$B_ 別 置", u",$Y", u",$v",
      u",$q資料,$y受入,$v7,$F棚,$B別"};
  for (Source source : {Source::kV4, Source::kV32}) {
    for (const std::u16string& t : texts) {
      RunState one(source), each(source);
      DetectRecord(one.lists, source, t);
      const int32_t number = source == Source::kV4 ? PickRecordNumber(t) : 0;
      // The notes are compared in order, so the order of these tables matters when one text leads
      // to several notes. In the last text $F stands before $B, yet kBetu is asked before kTana.
      for (CodeTable table : {CodeTable::kShop, CodeTable::kHimoku, CodeTable::kUkeire, CodeTable::kSiryou,
                              CodeTable::kSyozoku, CodeTable::kBetu, CodeTable::kTana})
        DetectCodeEntry(each.lists, source, table, t, number);
      for (CodeTable table : kAllTables) EXPECT_EQ(one.lists.Shown(table), each.lists.Shown(table));
      EXPECT_EQ(one.lists.needsEdit.Lines(), each.lists.needsEdit.Lines());
    }
  }
}

}  // namespace
}  // namespace convert
