// The on-loan files: their ten lines, a second lend of a live loan, the
// dated copy of a return and its next free second, and the one listing.
#include "loans/circulation/on_loan_file.h"

#include <gtest/gtest.h>

#include "loans/circulation/tests/circulation_fixture.h"
#include "platform/fs/files.h"
#include "platform/text/unicode.h"
#include "testkit/bytes.h"

namespace loans {
namespace {

using test::At;

// The file name is the barcode of Loan(), so the tests that use both speak of the same loan.
constexpr std::u16string_view kFile = u"\\BXGYO\\KASIDASI\\相互41\\1014000321.txt";

// Gives eight values for a file of ten lines: the third and fourth lines, "1" and "0", are not
// among them and come from CreateOnLoanFile.
OnLoanRecord Loan() {
  return {u"1014000321", u"45", u"1027190077", u"5年2組21席 高橋一郎", 1, u"20240131", u"20240110", u"20240124"};
}

class OnLoanFiles : public test::CirculationDrive {
 protected:
  // Each test has its own drive, so the folder starts out empty and no loan carries over.
  OnLoanFiles() { MakeFolder(kOnLoanFolder); }
};

TEST_F(OnLoanFiles, ALendWritesTheTenLines) {
  ASSERT_EQ(CreateOnLoanFile(Loan()), 0);
  const std::string expected =
      testkit::Cp932Lines({u"1014000321", u"45", u"1", u"0", u"1027190077", u"5年2組21席 高橋一郎", u"1", u"20240131",
                           u"20240110", u"20240124"});
  // Compared as hex, so that a mismatch in the CP932 bytes or the line ends can be read in the
  // failure message.
  EXPECT_EQ(testkit::Hex(drive.ReadBytes(kFile)), testkit::Hex(expected));

  const OnLoanFile read = ReadOnLoanFile(u"1014000321");
  EXPECT_TRUE(read.exists);
  EXPECT_EQ(read.lines.size(), 10u);
  EXPECT_EQ(read.userId, u"1027190077");
  EXPECT_EQ(read.userText, u"5年2組21席 高橋一郎");
}

TEST_F(OnLoanFiles, ASecondLendNeverReplacesTheLiveLoan) {
  ASSERT_EQ(CreateOnLoanFile(Loan()), 0);
  const std::string first = drive.ReadBytes(kFile);
  OnLoanRecord other = Loan();
  other.userId = u"1027190099";
  // The taken code alone would not show that the file was left as it was, so its bytes are
  // compared with the first loan's as well.
  EXPECT_EQ(CreateOnLoanFile(other), kOnLoanTaken);
  EXPECT_EQ(drive.ReadBytes(kFile), first);

  // A folder in the file's place is no loan, and no file is made there.
  MakeFolder(u"\\BXGYO\\KASIDASI\\相互41\\2000.txt");
  other.barcode = u"2000";
  EXPECT_LT(CreateOnLoanFile(other), 0);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"\\BXGYO\\KASIDASI\\相互41\\2000.txt")));
  EXPECT_FALSE(ReadOnLoanFile(u"2000").exists);
}

TEST_F(OnLoanFiles, ValuesWithLineBreaksStayOnTheirLine) {
  OnLoanRecord loan = Loan();
  // Written as it stands, this break would make eleven lines, and a file without exactly ten is
  // read as a loan without a user.
  loan.userId = u"1027\r\n190077";
  ASSERT_EQ(CreateOnLoanFile(loan), 0);
  EXPECT_EQ(ReadOnLoanFile(u"1014000321").lines.size(), 10u);
}

TEST_F(OnLoanFiles, AFileOfOtherThanTenLinesIsOnLoanWithoutAUser) {
  // The tenth line is left out. That the file exists is enough for a loan, but the user is given
  // only when all ten lines are there, since a shifted line could name the wrong person.
  drive.WriteBytes(kFile, testkit::Cp932Lines({u"1014000321", u"45", u"1", u"0", u"1027190077", u"x", u"1",
                                               u"20240131", u"20240110"}));
  const OnLoanFile read = ReadOnLoanFile(u"1014000321");
  EXPECT_TRUE(read.exists);
  EXPECT_EQ(read.lines.size(), 9u);
  EXPECT_EQ(read.userId, u"");
  EXPECT_EQ(read.userText, u"");
  EXPECT_FALSE(ReadOnLoanFile(u"1014000322").exists);
}

TEST_F(OnLoanFiles, ABarcodeThatWouldLeaveTheFolderBuildsNoPath) {
  // Covers separators of both kinds, a parent folder, a drive letter, a blank, full-width digits
  // and the empty barcode. Each entry point checks for itself: the two name builders return an
  // empty string, while lending and returning give kOnLoanBadBarcode.
  for (std::u16string_view barcode : {u"..\\1014", u"../1014", u"1014\\x", u"", u"C:1014", u"10 14", u"１０１４"}) {
    SCOPED_TRACE(text::ToUtf8(barcode));
    EXPECT_EQ(OnLoanPath(barcode), u"");
    EXPECT_EQ(ReturnedName(barcode, At(2024, 1, 17)), u"");
    OnLoanRecord loan = Loan();
    loan.barcode = barcode;
    EXPECT_EQ(CreateOnLoanFile(loan), kOnLoanBadBarcode);
    EXPECT_FALSE(ReadOnLoanFile(barcode).exists);
    EXPECT_EQ(MarkReturned(barcode, At(2024, 1, 17)), kOnLoanBadBarcode);
  }
  // A hyphen and letters are allowed, so the check is not one for digits alone.
  EXPECT_EQ(OnLoanPath(u"A-12"), u"\\BXGYO\\KASIDASI\\相互41\\A-12.txt");
}

TEST_F(OnLoanFiles, AReturnLeavesADatedCopyAtTheNextFreeSecond) {
  const text::DateTime returned = At(2024, 1, 17, 15, 20, 7);
  EXPECT_EQ(ReturnedName(u"1014000321", returned), u"1014000321-20240117152007.txt");
  EXPECT_EQ(ReturnedName(u"1014000321", At(2024, 3, 5, 9, 4, 1)), u"1014000321-20240305090401.txt");

  ASSERT_EQ(CreateOnLoanFile(Loan()), 0);
  const std::string loan = drive.ReadBytes(kFile);
  std::u16string name;
  ASSERT_EQ(MarkReturned(u"1014000321", returned, &name), 0);
  EXPECT_EQ(name, u"1014000321-20240117152007.txt");
  // The live name must be free after a return, or the next lend of the same book would be refused
  // as taken.
  EXPECT_FALSE(drive.Exists(kFile));
  EXPECT_EQ(drive.ReadBytes(u"\\BXGYO\\KASIDASI\\相互41\\1014000321-20240117152007.txt"), loan);

  // Lent and returned again within the same second: the next second's name.
  OnLoanRecord again = Loan();
  // Another user makes the two loans differ in content, so the comparisons below can tell which
  // copy stands under which name.
  again.userId = u"1027190099";
  ASSERT_EQ(CreateOnLoanFile(again), 0);
  const std::string second = drive.ReadBytes(kFile);
  ASSERT_EQ(MarkReturned(u"1014000321", returned, &name), 0);
  // Second 07 is taken by the first return, so the name moves to 08 and the earlier copy keeps its
  // bytes.
  EXPECT_EQ(name, u"1014000321-20240117152008.txt");
  EXPECT_EQ(drive.ReadBytes(u"\\BXGYO\\KASIDASI\\相互41\\1014000321-20240117152007.txt"), loan);
  EXPECT_EQ(drive.ReadBytes(u"\\BXGYO\\KASIDASI\\相互41\\1014000321-20240117152008.txt"), second);

  // A taken name at the end of a year moves on into the next.
  ASSERT_EQ(CreateOnLoanFile(Loan()), 0);
  drive.WriteBytes(u"\\BXGYO\\KASIDASI\\相互41\\1014000321-20231231235959.txt", "taken");
  ASSERT_EQ(MarkReturned(u"1014000321", At(2023, 12, 31, 23, 59, 59), &name), 0);
  // Adding one second to 23:59:59 carries through day, month and year, so the name stays a real
  // date and time.
  EXPECT_EQ(name, u"1014000321-20240101000000.txt");
  EXPECT_EQ(drive.ReadBytes(u"\\BXGYO\\KASIDASI\\相互41\\1014000321-20231231235959.txt"), "taken");
}

TEST_F(OnLoanFiles, AReturnThatCannotBeMadeKeepsTheLoan) {
  EXPECT_EQ(MarkReturned(u"1014000321", At(2024, 1, 17)), fs::kNotFound);  // not on loan
  MakeFolder(kFile);
  EXPECT_LT(MarkReturned(u"1014000321", At(2024, 1, 17)), 0);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(kFile)));
  // The failed return must not leave a dated copy behind either; the folder itself is not counted
  // among the files.
  EXPECT_EQ(fs::List(kOnLoanFolder, u"*", fs::ListKind::kFiles).size(), 0u);
}

TEST_F(OnLoanFiles, OneListingAnswersForAWholeListByTheCaseRule) {
  drive.WriteBytes(u"\\BXGYO\\KASIDASI\\相互41\\1014000321.txt", "x");
  drive.WriteBytes(u"\\BXGYO\\KASIDASI\\相互41\\ab-1.TXT", "x");
  drive.WriteBytes(u"\\BXGYO\\KASIDASI\\相互41\\1014000322-20240117152007.txt", "x");
  MakeFolder(u"\\BXGYO\\KASIDASI\\相互41\\1014000323.txt");
  // The listing is taken after the files are in place, and the answers below come from this one
  // object.
  const OnLoanListing listing = ListOnLoanFolder();
  EXPECT_TRUE(listing.IsOnLoan(u"1014000321"));
  // The file is "ab-1.TXT", so neither the case of the barcode nor that of the extension matters.
  EXPECT_TRUE(listing.IsOnLoan(u"AB-1"));
  EXPECT_TRUE(ReadOnLoanFile(u"AB-1").exists);  // the same rule for one name
  EXPECT_FALSE(listing.IsOnLoan(u"1014000322"));  // returned: a dated copy only
  EXPECT_FALSE(listing.IsOnLoan(u"1014000323"));
  // The barcode is looked up as a name within the folder, so a path that leads to an existing loan
  // file does not count.
  EXPECT_FALSE(listing.IsOnLoan(u"..\\1014000321"));
  EXPECT_FALSE(listing.IsOnLoan(u""));
}

}  // namespace
}  // namespace loans
