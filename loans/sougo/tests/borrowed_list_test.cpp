// The borrowed-items list file: the load into rows with the loan state,
// the save that applies one change to the file as it is now, the next
// number and the barcode search.
#include <gtest/gtest.h>


#include <filesystem>

#include "loans/sougo/borrowed_list.h"
#include "loans/sougo/tests/list_fixture.h"
#include "testkit/two_processes.h"
#include "platform/text/codec.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "platform/text/unicode.h"
#include "runtime/services/lock_file.h"
#include "runtime/files/result.h"

namespace loans::sougo {
namespace {

using test::kExampleList;

// Runs each test against a test drive holding the list file. `list` plays the terminal's loaded
// copy, and the file can be rewritten behind its back to act as another terminal.
class BorrowedListTest : public test::ListDrive {
 protected:
  // Applies one change to the file and brings `list` up to date with it. The result is 0 on
  // success, otherwise one of the kSave or lock codes.
  int Save(const ListChange& change, bool showDeleted = false) {
    return SaveNumberedList(services, kBorrowedListFile, kBorrowedLockName, change, showDeleted, list);
  }
  // Builds a registration with the nine fields of a borrowed line. The number appears twice, as
  // the key of the change and as field 0; the empty fourth field is kept as an empty column.
  static ListChange Add(const std::u16string& number, std::u16string title) {
    return {ListChange::Kind::kAdd, number,
            {number, u"20240110", u"1014000999", u"", std::move(title), u"913", u"014:川辺小学校", u"20240210",
             u"20240201"}};
  }
  BorrowedList list;
};

TEST_F(BorrowedListTest, TheLoadShowsActiveRowsWithTheirLoanStateAndCountsTheDeleted) {
  WriteList(kExampleList);
  LendExampleItem();
  LoadNumberedList(kBorrowedListFile, false, list);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0][0], u"20");
  EXPECT_EQ(list.rows[1][0], u"3");
  EXPECT_EQ(list.rows[2][0], u"45");
  // Cells 9 to 11 are not in the list file's nine fields. They come from the item's own loan file,
  // which LendExampleItem puts in place.
  EXPECT_EQ(list.rows[2][9], u"貸出中");
  EXPECT_EQ(list.rows[2][10], u"1027190077");
  EXPECT_EQ(list.rows[2][11], u"5年2組21席 高橋一郎");
  EXPECT_EQ(list.rows[0][9], u"");
  EXPECT_EQ(list.activeShown, 3);
  EXPECT_EQ(list.deletedCount, 1);
  EXPECT_EQ(NextAcceptNumber(list), 121) << "the deleted 120 still counts";
  bool onLoan = false;
  // The result counts from 1, as grid rows do under the heading: the entry at rows[2] gives 3. The
  // search for "9" below finds nothing although a barcode ends in 9, so part of a barcode is no
  // match.
  EXPECT_EQ(FindRowByBarcode(list, u"1014000321", &onLoan), 3);
  EXPECT_TRUE(onLoan);
  EXPECT_EQ(FindRowByBarcode(list, u"1108000999", &onLoan), 2);
  EXPECT_FALSE(onLoan);
  EXPECT_EQ(FindRowByBarcode(list, u"9", &onLoan), -1);

  // Showing deleted entries adds the starred row, but activeShown still counts just the other
  // three.
  LoadNumberedList(kBorrowedListFile, true, list);
  ASSERT_EQ(list.rows.size(), 4u);
  EXPECT_EQ(list.rows[0][0], u"*120");
  EXPECT_EQ(list.activeShown, 3);
}

TEST_F(BorrowedListTest, ANineLineOnLoanFileMarksTheRowWithoutAUserAndABadBarcodeShowsNoLoan) {
  WriteList({u"1,20240101,1014000321,,a,1,x,20240101,20240101", u"2,20240101,..,,b,1,x,20240101,20240101"});
  std::vector<std::u16string> nine = test::kOnLoanLines;
  // Without its last line the loan file still proves the loan, but there is no user to show, so
  // cell 9 is filled and cell 10 stays empty.
  nine.pop_back();
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\相互41\\1014000321.txt", testkit::Cp932Lines(nine));
  // This is the name that the barcode ".." would give with ".txt" added. The file exists, yet the
  // row must show no loan, which proves that such a barcode is not used to find a loan file.
  drive.WriteBytes(u"D:\\BXGYO\\KASIDASI\\相互41\\...txt", testkit::Cp932Lines(nine));
  LoadNumberedList(kBorrowedListFile, false, list);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0][9], u"貸出中");
  EXPECT_EQ(list.rows[0][10], u"");
  EXPECT_EQ(list.rows[1][9], u"");
}

TEST_F(BorrowedListTest, ARegistrationKeepsOtherTerminalsLinesAndWritesTextOrder) {
  WriteList(kExampleList);
  LoadNumberedList(kBorrowedListFile, false, list);
  // Another terminal registers 46 after this load.
  std::vector<std::u16string> other = kExampleList;
  other.push_back(u"46,20240109,1052000046,,雲,451,052:緑町中学校,20240209,20240201");
  WriteList(other);
  ASSERT_EQ(Save(Add(u"121", u"星，　月と太陽")), 0);
  EXPECT_EQ(testkit::Hex(ListBytes()),
            testkit::Hex(testkit::Cp932Lines(
                {u"*120,20231110,1052000010,,星の王子さま,953,052:緑町中学校,20231210,20231201",
                 u"121,20240110,1014000999,,星，　月と太陽,913,014:川辺小学校,20240210,20240201", kExampleList[1],
                 kExampleList[3], kExampleList[4], other.back()})));
  // The new entry, the three active ones and the other terminal's 46 make five; the deleted 120 is
  // not shown.
  EXPECT_EQ(list.rows.size(), 5u);
  EXPECT_EQ(NextAcceptNumber(list), 122);
}

// The number is checked against the file as it is at the save, not against the loaded list. The
// refusal also loads the list again, so the caller can go on with 122 at once.
TEST_F(BorrowedListTest, ANumberAnotherTerminalUsedWritesNothing) {
  WriteList(kExampleList);
  LoadNumberedList(kBorrowedListFile, false, list);
  std::vector<std::u16string> other = kExampleList;
  other.push_back(u"121,20240109,1052000046,,雲,451,052:緑町中学校,20240209,20240201");
  WriteList(other);
  const std::string before = ListBytes();
  EXPECT_EQ(Save(Add(u"121", u"x")), kSaveNumberTaken);
  EXPECT_TRUE(testkit::BytesEqual(before, ListBytes()));
  EXPECT_EQ(NextAcceptNumber(list), 122) << "the list is loaded again";
}

TEST_F(BorrowedListTest, DeleteRestoreAndUpdateChangeOnlyTheirLine) {
  WriteList(kExampleList);
  LoadNumberedList(kBorrowedListFile, false, list);
  ASSERT_EQ(Save({ListChange::Kind::kDelete, u"20", {}}), 0);
  // Deleting keeps the line and puts a star before its number. The entry leaves the rows only
  // because the save was asked not to show deleted ones.
  EXPECT_NE(ListBytes().find(testkit::Cp932(u"*20,20231205,6000000020,")), std::string::npos);
  EXPECT_EQ(list.deletedCount, 2);
  EXPECT_EQ(list.rows.size(), 2u);
  ASSERT_EQ(Save({ListChange::Kind::kRestore, u"20", {}}), 0);
  // The line break belongs to the search: "20,2023..." alone would also be found inside
  // "*20,2023...". It works because the starred 120 sorts ahead, so this line is not the file's
  // first.
  EXPECT_NE(ListBytes().find(testkit::Cp932(u"\r\n20,20231205,6000000020,")), std::string::npos);
  EXPECT_EQ(list.deletedCount, 1);

  // Field 0 is left empty on purpose. The number in the change selects the line and is kept, as
  // the check for "45" shows.
  ListChange update{ListChange::Kind::kUpdate, u"45",
                    {u"", u"20240108", u"1014000321", u"", u"新題", u"489", u"川辺小学校", u"20240201", u"20240125"}};
  ASSERT_EQ(Save(update), 0);
  EXPECT_EQ(list.rows.back()[0], u"45");
  EXPECT_EQ(list.rows.back()[4], u"新題");
  EXPECT_EQ(list.rows.back()[1], u"20240108");
  // An update does not turn into an add when no line has the number; it is refused with a code of
  // its own.
  EXPECT_EQ(Save({ListChange::Kind::kUpdate, u"99", update.fields}), kSaveNoLine);
}

TEST_F(BorrowedListTest, TextOrderPutsDeletedLinesFirstAndNumbersAsText) {
  WriteList({u"2,a,b,,c,1,x,1,1", u"10,a,b,,c,1,x,1,1", u"1,a,b,,c,1,x,1,1", u"*7,a,b,,c,1,x,1,1"});
  LoadNumberedList(kBorrowedListFile, false, list);
  // An empty change alters no entry, but the file is still written again in order. The comparison
  // is by characters: "*" comes before the digits, and "10" comes before "2" because "1" is less
  // than "2".
  ASSERT_EQ(Save({}), 0);
  EXPECT_EQ(ListBytes(), testkit::Cp932Lines({u"*7,a,b,,c,1,x,1,1", u"1,a,b,,c,1,x,1,1", u"10,a,b,,c,1,x,1,1",
                                              u"2,a,b,,c,1,x,1,1"}));
}

TEST_F(BorrowedListTest, AHeldLockOrAFolderInTheFilesPlaceWritesNothing) {
  WriteList(kExampleList);
  LoadNumberedList(kBorrowedListFile, false, list);
  const std::string before = ListBytes();
  // Locking is switched on here, so the lock file written next stands for a terminal that is
  // saving. The save gives up without touching the list.
  services.values.ExclusiveMode = 1;
  drive.WriteBytes(u"D:\\BXGYO\\HAITA41\\kariuke_H.txt", "4\r\n");
  EXPECT_EQ(Save(Add(u"121", u"x")), runtime::kLockNotObtained);
  EXPECT_TRUE(testkit::BytesEqual(before, ListBytes()));
  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\HAITA41\\kariuke_H.txt"));
  EXPECT_EQ(Save(Add(u"121", u"x")), 0) << "the lock taken and released";
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\HAITA41\\kariuke_H.txt"));

  std::filesystem::remove(drive.Host(u"D:\\BXGYO\\相互41\\kariuke.txt"));
  // A folder under the list's name can be neither read nor replaced. The load leaves an empty
  // list, and the save must report failure and leave the folder where it is.
  std::filesystem::create_directories(drive.Host(u"D:\\BXGYO\\相互41\\kariuke.txt"));
  BorrowedList empty;
  LoadNumberedList(kBorrowedListFile, false, empty);
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_EQ(SaveNumberedList(services, kBorrowedListFile, kBorrowedLockName, Add(u"1", u"x"), false, empty),
            kSaveCannotWrite);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:\\BXGYO\\相互41\\kariuke.txt")));
}

TEST_F(BorrowedListTest, AFullListShowsItsFirstThousandAndASaveKeepsTheRest) {
  std::vector<std::u16string> lines;
  // Three entries more than the thousand rows that a load shows.
  for (int i = 1; i <= 1003; ++i) {
    const std::string n = std::to_string(i);
    lines.push_back(std::u16string(n.begin(), n.end()) + u",20240101,60000,,t,1,x,20240101,20240101");
  }
  WriteList(lines);
  LoadNumberedList(kBorrowedListFile, false, list);
  EXPECT_EQ(list.rows.size(), 1000u);
  EXPECT_EQ(list.activeShown, 1000);
  // The number is taken from the loaded rows, so the test does not depend on which entry is shown
  // first.
  const std::u16string first = list.rows[0][0];
  ASSERT_EQ(Save({ListChange::Kind::kDelete, first, {}}), 0);
  text::StringList written;
  written.LoadFromBytes(ListBytes());
  // All 1003 lines must be there, including the three that were never in `list`: a save built from
  // the shown rows would lose them. The changed line is first because of its star.
  ASSERT_EQ(written.Count(), 1003);
  EXPECT_EQ(written[0], u"*" + first + u",20240101,60000,,t,1,x,20240101,20240101");
  EXPECT_EQ(list.deletedCount, 1);
}

// A list stored as UTF-16LE with its mark is written back so, with the
// characters CP932 lacks; a CP932 list stays CP932, and a typed character
// it cannot hold is held as the file holds it ("?"), so the rows are in
// the order of the file.
TEST_F(BorrowedListTest, AListIsWrittenBackInTheFormItWasReadIn) {
  const std::vector<std::u16string> lines = {u"1,20240101,1014000001,,𠮷野家,1,x,20240101,20240101",
                                             u"2,20240101,1014000002,,髙橋,1,x,20240101,20240101"};
  // One stored form: the byte order mark at the start of the file and the function that encodes
  // the text after it.
  struct Form {
    const char* name;
    std::string mark;
    std::string (*encode)(std::u16string_view);
  };
  const Form forms[] = {{"utf-16le", "\xFF\xFE", text::ToUtf16Le}, {"utf-8", "\xEF\xBB\xBF", text::ToUtf8}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::u16string text;
    for (const std::u16string& l : lines) text += l + u"\r\n";
    drive.WriteBytes(u"D:\\BXGYO\\相互41\\kariuke.txt", f.mark + f.encode(text));
    LoadNumberedList(kBorrowedListFile, false, list);
    ASSERT_EQ(Save(Add(u"3", u"𩸽の本")), 0);
    ASSERT_EQ(Save({ListChange::Kind::kDelete, u"1", {}}), 0);
    const std::u16string added = u"3,20240110,1014000999,,𩸽の本,913,014:川辺小学校,20240210,20240201\r\n";
    // The mark stands once at the start, and the entries are encoded after it. Number 1 leads as
    // "*1", followed by 2 and the added 3, and two saves in a row must not change the form.
    EXPECT_EQ(ListBytes(), f.mark + f.encode(u"*" + lines[0] + u"\r\n" + lines[1] + u"\r\n" + added));
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[1][4], u"𩸽の本");
  }
  // CP932: the new line sorts as it reads back.
  WriteList({u"1,20240101,1014000001,,a,1,x,20240101,20240101", u"3,20240101,1014000003,,c,1,x,20240101,20240101"});
  LoadNumberedList(kBorrowedListFile, true, list);
  ListChange update{ListChange::Kind::kUpdate, u"3",
                    {u"", u"20240101", u"1014000003", u"", u"𠮷", u"1", u"x", u"20240101", u"20240101"}};
  ASSERT_EQ(Save(update, true), 0);
  // The expected title is what a trip through CP932 gives, so the test does not fix the
  // replacement itself. The check below makes sure that the character really changes; otherwise
  // the comparison would prove nothing.
  const std::u16string stored = text::FromCp932(text::ToCp932(u"𠮷"));
  ASSERT_NE(stored, u"𠮷");
  EXPECT_EQ(ListBytes(), testkit::Cp932Lines({u"1,20240101,1014000001,,a,1,x,20240101,20240101",
                                              u"3,20240101,1014000003,," + stored + u",1,x,20240101,20240101"}));
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[1][4], stored) << "the rows are the file's";
}

// Numbers past what the number field holds: the next number says so, and
// an add of one is refused as a full list is, with nothing written.
TEST_F(BorrowedListTest, NumbersPastTheFieldGiveTheFullListsRefusal) {
  struct Case {
    const char16_t* number;
    int64_t next;
    bool exhausted;
  };
  // The limit is 2147483647, the largest signed 32-bit value. With 2147483646 in the list the next
  // number just fits; one higher and the list counts as exhausted. A deleted number counts too,
  // and the 23-digit one is held at 1000000000000000000 before one is added.
  const Case cases[] = {
      {u"2147483646", 2147483647, false},
      {u"2147483647", 2147483648, true},
      {u"*9999999999", 10000000000, true},
      {u"99999999999999999999999", 1000000000000000001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.number));
    WriteList({u"5,20240101,1014000001,,a,1,x,20240101,20240101",
               std::u16string(c.number) + u",20240101,1014000002,,b,1,x,20240101,20240101"});
    LoadNumberedList(kBorrowedListFile, false, list);
    EXPECT_EQ(NextAcceptNumber(list), c.next);
    EXPECT_EQ(NumbersExhausted(list), c.exhausted);
    const std::string before = ListBytes();
    const std::u16string next = text::IntToText(c.next);
    // The add must agree with NumbersExhausted: the last number that fits is saved, and the one
    // after it is refused before the file is written.
    EXPECT_EQ(Save(Add(next, u"x")), c.exhausted ? kSaveListFull : 0);
    if (c.exhausted) {
      EXPECT_EQ(ListBytes(), before);
    }
  }
  EXPECT_EQ(AcceptValue(u"99999999999999999999999"), 1000000000000000000);
  // 4294967297 is 2 to the power 32 plus 1, which would become 1 if cut to 32 bits.
  EXPECT_EQ(AcceptValue(u"4294967297"), 4294967297) << "no wrap to 1";
  EXPECT_EQ(AcceptValue(u"*12"), 0);
}

// Appends `count` lent entries as terminal `terminal`, taking the next
// number of the list as last loaded and loading again when another
// terminal took it; the number of failed saves other than those.
int LendMany(int terminal, int count) {
  // Each terminal needs services of its own, with its own number and the lock switched on, so that
  // the two really compete for the lock file.
  runtime::ProgramServices program(runtime::ServiceProfileOf(u"bx41sougo"));
  program.values.ExclusiveMode = 1;
  program.values.LockWaitSeconds = 30;
  program.values.TerminalNumber = terminal;
  BorrowedList list;
  int failures = 0;
  // `done` moves only on a successful save, so a lost race means another load and another number.
  // A taken number or a busy lock is expected and not counted; other codes are, and the loop ends
  // at the 101st, so a lasting fault cannot keep it running.
  for (int done = 0; done < count;) {
    LoadNumberedList(kLentListFile, false, list, false);
    const std::u16string number = text::IntToText(NextAcceptNumber(list));
    const ListChange add{ListChange::Kind::kAdd, number,
                         {number, u"100001001234", u"端末" + text::IntToText(terminal), u"451.6", u"052:緑町中学校",
                          u"20240201", u"20240301", u"貸出中", u"", u"", u""}};
    const int rc = SaveNumberedList(program, kLentListFile, kLentLockName, add, false, list, false);
    if (rc == 0) ++done;
    else if (rc != kSaveNumberTaken && rc != runtime::kLockNotObtained && ++failures > 100) break;
  }
  return failures;
}

// Two terminals lending at the same moment: every line of both survives.
TEST_F(BorrowedListTest, TwoTerminalsSavingTheLentListAtOnceLoseNoLine) {
  proc::SetClock(std::make_shared<testkit::ShortSleepClock>(test::Day(2024, 1, 10)));
  constexpr int kEach = 15;
  // Children 0 and 1 become terminals 1 and 2. LendMany can return 101, which is cut to 100 here.
  testkit::RunTwoAtOnce([&](int child) { return std::min(LendMany(child + 1, kEach), 100); });
  BorrowedList lent;
  LoadNumberedList(kLentListFile, true, lent, false);
  ASSERT_EQ(lent.rows.size(), size_t{2 * kEach});
  int byTerminal[3] = {0, 0, 0};
  for (const ListRow& row : lent.rows) {
    if (row[2] == u"端末1") ++byTerminal[1];
    if (row[2] == u"端末2") ++byTerminal[2];
  }
  EXPECT_EQ(byTerminal[1], kEach);
  EXPECT_EQ(byTerminal[2], kEach);
  // Each save takes the highest number plus one, so thirty entries use 1 to 30 without a gap and
  // the next is 31. A higher value would mean that a number had been skipped.
  EXPECT_EQ(NextAcceptNumber(lent), 2 * kEach + 1);
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\HAITA41\\kasidasi_H.txt"));
}

// The load reads CP932 lists by a table of its own; it must give what the
// general reading gives for the same text (here the text stored as
// UTF-16LE, which that reading takes): the same rows and counts, and for a
// file that is not our text the list left as it was.
TEST_F(BorrowedListTest, TheFastReadingGivesWhatTheGeneralOneGives) {
  // Loads the same text twice, as CP932 bytes and then converted to UTF-16LE, and compares all
  // that the two loads leave behind. Both lists start with the same marker row, so a difference
  // also shows when one reading refuses the file and the other clears its list.
  const auto same = [&](const std::string& bytes, const char* what) {
    SCOPED_TRACE(what);
    ListRow sentinel(kRowCells, u"kept");
    BorrowedList fast, general;
    fast.rows = {sentinel};
    general.rows = {sentinel};
    drive.WriteBytes(u"D:\\BXGYO\\相互41\\kariuke.txt", bytes);
    const int64_t a = LoadNumberedList(kBorrowedListFile, true, fast);
    drive.WriteBytes(u"D:\\BXGYO\\相互41\\kariuke.txt", "\xFF\xFE" + text::ToUtf16Le(text::FromCp932(bytes)));
    const int64_t b = LoadNumberedList(kBorrowedListFile, true, general);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fast.read, general.read);
    EXPECT_EQ(fast.rows, general.rows);
    EXPECT_EQ(fast.lines, general.lines);
    EXPECT_EQ(fast.deletedCount, general.deletedCount);
    EXPECT_EQ(fast.activeShown, general.activeShown);
  };
  // Half-width kana take one byte and the other Japanese characters two, so this line makes the
  // reader switch between both lengths.
  const std::string line = text::ToCp932(u"7,20240101,1014000001,,ｶﾀｶﾅと漢字,1,x,20240101,20240101");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"crlf", line + "\r\n" + line + "\r\n"},
      {"lf and cr", line + "\n\n" + line + "\r" + line},
      {"no end", line},
      {"blank lines", "\r\n  \t\r\n" + line + "\r\n\r\n"},
      {"a lead byte before the end of a line", line + "\x82\r\n" + line},
      {"a lead byte at the end", line + "\r\n\x82"},
      {"an unmapped pair", line + "\x85\x40\r\n"},
      {"a NUL", line + std::string(1, '\0') + "\r\n"},
      {"single bytes around the kana", "1,\x80\xA0\xFD\xFE\xFF,\r\n"},
      {"empty", ""},
  };
  for (const auto& c : cases) same(c.bytes, c.what);
  // Random bytes and random CP932 lines, the same from run to run.
  uint32_t seed = 12345;
  // A linear congruential generator whose unsigned overflow is well defined. The comma expression
  // first steps the seed, then returns bits 8 to 23, as the lowest bits of such a generator repeat
  // quickly.
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int round = 0; round < 120; ++round) {
    std::string bytes;
    const int parts = 1 + next() % 6;
    for (int p = 0; p < parts; ++p) {
      // About a third of the parts are up to 23 random bytes; the others are the valid line, so
      // broken text falls next to good text.
      if (next() % 3 == 0) {
        for (int k = next() % 24; k > 0; --k) bytes += char(next() & 0xFF);
      } else {
        bytes += line;
      }
      // Cuts one or two characters from a five-character string, starting at 0 to 3, so the cut
      // stays inside it. This gives "\r\n", single ends, reversed pairs and ends followed by a
      // comma.
      bytes += std::string("\r\n\n\r,").substr(next() % 4, 1 + next() % 2);
    }
    same(bytes, "random");
  }
}

// A line counts for the next number when the comma-text rule gives it nine
// fields: blanks split a field, a quoted comma does not.
TEST(NextAcceptNumberTest, TheCommaTextRuleCountsTheFields) {
  struct Case {
    std::u16string line;
    int64_t next;
  };
  // "9,a b,c,d,e,f,g,h" has eight parts by commas, but the blank makes nine, so the next number is
  // 10. With "a,b" in quotes the line stays at eight fields and counts only once "i" is added.
  // Empty fields count as fields, extra ones do no harm, and an empty number adds nothing.
  const Case cases[] = {
      {u"5,a,b,c,d,e,f,g,h", 6},
      {u"7,a,b,c,d,e,f,g", 1},
      {u"9,a b,c,d,e,f,g,h", 10},
      {u"\"12\",\"a,b\",c,d,e,f,g,h", 1},
      {u"\"12\",\"a,b\",c,d,e,f,g,h,i", 13},
      {u" 13,a,b,c,d,e,f,g,h", 14},
      {u"*20,a,b,c,d,e,f,g,h", 21},
      {u",a,b,c,d,e,f,g,h", 1},
      {u"30,,,,,,,,", 31},
      {u"40,a,b,c,d,e,f,g,h,,,", 41},
  };
  for (const Case& c : cases) {
    BorrowedList list;
    // The first line has eight fields and must not count. If it did, the cases that expect 1 would
    // give 2.
    list.lines = {u"1,a,b,c,d,e,f,g", c.line};
    EXPECT_EQ(NextAcceptNumber(list), c.next) << std::string(c.line.begin(), c.line.end());
  }
}

}  // namespace
}  // namespace loans::sougo
