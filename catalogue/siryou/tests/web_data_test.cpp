// The web publication's data files, settings, notices and page rules, with
// no window: the class number form, the new-arrivals lines, the record walk
// over a small catalogue and the texts a page takes.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/siryou/tests/catalogue_fixture.h"
#include "catalogue/siryou/tests/web_fixture.h"
#include "catalogue/siryou/web_data.h"
#include "catalogue/siryou/web_publication.h"
#include "platform/text/codec.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace catalogue::siryou {
namespace {

using testing::CatalogueFixture;
using Lines = std::vector<std::u16string>;

// The expected values follow from reading the part before the first dot as an integer, adding 1000
// and taking characters two to four of the sum: 7 gives 1007 and so 007, 1234 gives 2234 and so
// 234, -5 gives 995 and so 95. Text that does not start with a number counts as 0. What follows
// the first dot is kept as text, cut to 1234 in the 0.12345 row.
TEST(WebData, FormatClassNumber) {
  const struct {
    std::u16string_view in, out;
  } cases[] = {{u"489.5", u"489.5"},       {u"7", u"007"},         {u"0.12345", u"000.1234"}, {u"K489", u"000"},
               {u"K2", u"000"},            {u"210.75", u"210.75"}, {u"12.3.4", u"012.3.4"},   {u"1234.5", u"234.5"},
               {u"913.6", u"913.6"},       {u"91", u"091"},        {u"", u"000"},
               // 19 digits and more read as the largest 64-bit value, whose
               // sum with 1000 is 9223372036854776807.
               {u"9223372036854775807", u"223"}, {u"99999999999999999999.5", u"223.5"},
               {u"9223372036854774807", u"223"}, {u"-9223372036854775807", u"922"}, {u"-5", u"95"}};
  for (const auto& c : cases) EXPECT_EQ(FormatClassNumber(c.in), c.out) << text::ToCp932(c.in);
}

// The new-arrivals line of record 2001 as the list file loads it.
constexpr std::u16string_view kArrival2001 =
    u"002001,星の地図／上,なかまBooks,489.5,2020.6,2020/07/04,2001,2020,2020,4,0,1,ホシノチズ,北村みどり,みなと社";

TEST(WebData, NewArrivalsLinesAndTheirLimit) {
  text::StringList out;
  // The output reorders the source fields: a running number, then registration number, title,
  // author and publisher from the line's end, publication date, class and acceptance date. Series,
  // reading and the numeric codes are dropped.
  ASSERT_EQ(BuildWebNewArrivals({std::u16string(kArrival2001)}, 50, out), 0);
  EXPECT_EQ(out.Lines(), (Lines{std::u16string(kWebNewArrivalsHeader),
                                u"1,002001,星の地図／上,北村みどり,みなと社,2020.6,489.5,2020/07/04"}));
  const std::string bytes = WebPageDataBytes(out);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The length is given because the literal holds NUL bytes, at which a plain C string would end.
  // These four bytes are one CR LF in UTF-16LE.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));

  // Plain-decimal numbers are padded; short and empty lines pass.
  Lines many{u"", u"1,a,b"};
  // Cutting the six-digit number and putting 7 in its place gives 1200 valid lines whose number
  // still needs padding to 000007.
  for (int i = 0; i < 1200; ++i) many.emplace_back(u"7" + std::u16string(kArrival2001.substr(6)));
  // Each count is the header plus the limit, so 50 gives 51. A limit of 0 does not mean unlimited:
  // 1000 of the 1200 lines come out.
  for (const auto& [limit, count] : {std::pair{50, 51}, {0, 1001}, {200, 201}}) {
    ASSERT_EQ(BuildWebNewArrivals(many, limit, out), 0);
    EXPECT_EQ(out.Count(), count) << limit;
  }
  // The running number is 1 although two unusable lines came first, so skipped lines use up no
  // number.
  EXPECT_EQ(out[1].substr(0, 9), u"1,000007,");
  // With no usable line the result is -1, yet the header stays in the list. The 201 lines of the
  // call before are gone, so each build starts its output afresh.
  EXPECT_EQ(BuildWebNewArrivals({u"", u"1,2,3"}, 50, out), -1);
  EXPECT_EQ(out.Count(), 1);
}

// The smaller of the two values wins, 0 stands for no limit of its own, and 50000 caps the result:
// (10000, 60000) gives 10000, while (0, 70000) gives 50000.
TEST(WebData, IndexLimit) {
  EXPECT_EQ(WebIndexLimit(0, 0), 50000);
  EXPECT_EQ(WebIndexLimit(30000, 3000), 3000);
  EXPECT_EQ(WebIndexLimit(5000, 3), 3);
  EXPECT_EQ(WebIndexLimit(10000, 60000), 10000);
  EXPECT_EQ(WebIndexLimit(0, 70000), 50000);
}

class WebWalkTest : public ::testing::Test {
 protected:
  WebWalkTest() {
    testing::WriteWebCatalogue(data);
    walk.stateBlocks = {u"0", u"1"};
  }
  // The drive must be declared before the catalogue, whose initializer asks it for a host path;
  // members are built in declaration order.
  testkit::TempDrive drive;
  CatalogueFixture data{drive.Host(u"D:\\")};
  WebWalk walk;
};

// Record 1001 comes before record 1, so the walk goes from high registration numbers to low. The
// year is a lower bound: 2019 drops the 2018 book, and 2030 leaves nothing, which returns -1 with
// an empty list, without a header.
TEST_F(WebWalkTest, SearchDataFromAYear) {
  const std::u16string first = u"1,001001,潮騒,海野_太郎,みなと社,2021.5,913.6";
  const std::u16string second = u"2,000001,古い本,,,2018,070.1";
  const struct {
    int year;
    int rc;
    Lines lines;
  } cases[] = {{2000, 0, {first, second}}, {2019, 0, {first}}, {1000, 0, {first, second}}, {2030, -1, {}}};
  for (const auto& c : cases) {
    text::StringList out;
    EXPECT_EQ(BuildWebSearchData(walk, c.year, 5000, out), c.rc) << c.year;
    EXPECT_EQ(out.Lines(), c.lines) << c.year;
  }
  text::StringList one;
  // The limit counts written lines from the top of the walk, so a limit of 1 keeps record 1001.
  ASSERT_EQ(BuildWebSearchData(walk, 2000, 1, one), 0);
  EXPECT_EQ(one.Lines(), Lines{first});

  // An entry in no use but titled still counts; only a deleted one is passed.
  data.State({2, 0});
  text::StringList out;
  ASSERT_EQ(BuildWebSearchData(walk, 2000, 5000, out), 0);
  // Record 2 falls between the other two and takes number 2, moving record 1 to number 3. It has
  // no class number, which is written as 000.
  EXPECT_EQ(out.Lines(), (Lines{first, u"2,000002,捨てた本,,,2020,000", u"3,000001,古い本,,,2018,070.1"}));
}

// Blocks read whole give each record the result of its own read: a
// missing holdings file leaves the bibliographic values, a slot past the
// records of its file is not read, a folder in a block file's place reads
// as no block.
TEST_F(WebWalkTest, BlocksReadWholeGiveEachRecordItsOwnRead) {
  data.State({1002, 1});
  data.State({4, 1});
  // Blanks in title and author come out as underscores while the quotes stay, class 1 is padded to
  // 001, and the absent publisher leaves an empty field.
  data.Bib(4, u"00,000004,$T1空白 の 題 名,$A1\"著 者\",$p2022,$b1,$$");
  std::filesystem::remove(data.Host("BXDAT/ZLDATA41/LSYOSIn1"));
  text::StringList out;
  ASSERT_EQ(BuildWebSearchData(walk, 2000, 5000, out), 0);
  EXPECT_EQ(out.Lines(), (Lines{u"1,001001,潮騒,海野_太郎,みなと社,2021.5,913.6", u"2,000004,空白_の_題_名,\"著_者\",,2022,001",
                                u"3,000001,古い本,,,2018,070.1"}));
  // The file has to go first, since a directory cannot be created over it. Losing the
  // bibliographic block drops all records of block 0, but the walk still succeeds with record
  // 1001.
  std::filesystem::remove(data.Host("BXDAT/ZBDATA41/BSYOSIn0"));
  std::filesystem::create_directories(data.Host("BXDAT/ZBDATA41/BSYOSIn0/x"));
  ASSERT_EQ(BuildWebSearchData(walk, 2000, 5000, out), 0);
  EXPECT_EQ(out.Lines(), (Lines{u"1,001001,潮騒,海野_太郎,みなと社,2021.5,913.6"}));
}

TEST_F(WebWalkTest, ViewerIndexLinesAndBytes) {
  text::StringList out;
  int yields = 0, lastSeen = 0;
  walk.yield = [&](int seen, int) { ++yields, lastSeen = seen; };
  ASSERT_EQ(BuildWebIndex(walk, WebIndexLimit(5000, 3), out), 0);
  // Unlike the search data, this list opens with an empty line and a header, has no running number
  // and leaves the class unpadded (70.1, not 070.1). Its bytes are CP932, not UTF-16.
  const Lines expected{u"", std::u16string(kWebIndexHeader),
                       u"001001,潮騒,シオサイ,,,海野_太郎,ウミノタロウ,みなと社,2021.5,2021/05/20,913.6,,210p,19cm,978-4-1",
                       u"000001,古い本,,,,,,,2018,,70.1,,,,"};
  EXPECT_EQ(out.Lines(), expected);
  EXPECT_TRUE(testkit::BytesEqual(testkit::Cp932Lines(expected), WebIndexBytes(out)));
  EXPECT_GE(yields, 1);
  // The count reported is 4 although two records were written, so it covers entries that were
  // passed over too.
  EXPECT_EQ(lastSeen, 1001 - 1000 + 3);

  // A listed block whose state file is gone is passed over.
  walk.stateBlocks = {u"0", u"1", u"5"};
  ASSERT_EQ(BuildWebIndex(walk, 1, out), 0);
  EXPECT_EQ(out.Count(), 3);
  walk.stateBlocks = {u"5"};
  // Finding no record returns -1 but leaves the empty line and the header, hence the count of 2.
  // Callers must go by the result, not by whether the list is empty.
  EXPECT_EQ(BuildWebIndex(walk, 0, out), -1);
  EXPECT_EQ(out.Count(), 2);
}

TEST(WebPublicationSettings, LinesBothWays) {
  WebPublicationSettings s;
  s.address = u"http://lib.kitamachi.example/opac/";
  s.newArrivals = 200;
  s.indexSize = 5000;
  s.schoolName = u"北町 小学校";
  s.libraryName = u"北町図書館";
  s.autoData = false;
  s.autoNotices = true;
  const text::StringList lines = WebPublicationSettingsLines(s);
  EXPECT_EQ(lines.Lines(), (Lines{u"0,http://lib.kitamachi.example/opac/", u"1,200", u"2,5000", u"3,北町　小学校",
                                  u"4,北町図書館", u"5,0", u"6,1"}));
  // The upload form leaves out the new-arrivals and index sizes and numbers the two switches 6 and
  // 7 instead of 5 and 6. Key 6 therefore means notices in one form and data in the other, so the
  // two cannot be read interchangeably.
  EXPECT_EQ(WebPublicationUploadLines(s).Lines(), (Lines{u"0,http://lib.kitamachi.example/opac/", u"3,北町　小学校",
                                                         u"4,北町図書館", u"6,0", u"7,1"}));
  WebPublicationSettings back;
  ApplyWebPublicationSettingsLines(lines, back);
  // The blank was written as a full-width one and is not turned back, so a name with a blank
  // differs after a round trip.
  EXPECT_EQ(back.schoolName, u"北町　小学校");
  EXPECT_EQ(back.address, s.address);
  EXPECT_EQ(back.newArrivals, 200);
  EXPECT_EQ(back.indexSize, 5000);
  EXPECT_FALSE(back.autoData);
  EXPECT_TRUE(back.autoNotices);

  // The sizes above 10000 tried here are all stored as 0, the value WebIndexLimit takes as no
  // limit of its own.
  for (const auto& [size, line] : {std::pair{30000, u"2,0"}, {20000, u"2,0"}, {15000, u"2,0"}, {0, u"2,0"},
                                   {10000, u"2,10000"}}) {
    s.indexSize = size;
    EXPECT_EQ(WebPublicationSettingsLines(s)[2], line) << size;
  }
  const struct {
    std::u16string_view line;
    int newArrivals, indexSize;
  } reads[] = {{u"1,75", 100, 10000}, {u"1,150", 100, 10000}, {u"1,50", 50, 10000}, {u"2,0", 100, 0},
               {u"2,20000", 100, 10000}, {u"1", 100, 10000}};
  // Each row is applied to fresh settings, so a value that is not accepted, or a line without a
  // comma, shows up as 100 and 10000.
  for (const auto& r : reads) {
    WebPublicationSettings t;
    text::StringList l;
    l.Add(std::u16string(r.line));
    ApplyWebPublicationSettingsLines(l, t);
    EXPECT_EQ(t.newArrivals, r.newArrivals) << text::ToCp932(r.line);
    EXPECT_EQ(t.indexSize, r.indexSize) << text::ToCp932(r.line);
  }
  for (const auto& [a, ok] : {std::pair{u"http://lib.example/opac/", true}, {u"http://a b/", false},
                              {u"http://a,b/", false}, {u"http://a\"b/", false}, {u"", true}}) {
    EXPECT_EQ(IsStorableAddress(a), ok) << text::ToCp932(a);
  }
}

TEST(WebPublicationNotices, EscapesAndLines) {
  // Blanks and commas both become a full-width blank, because the comma separates the fields of a
  // notice line. That cannot be undone; line breaks can, with two bars for CR LF and one for a
  // lone LF.
  EXPECT_EQ(EscapeNoticeText(u"開館 9時\r\n休館,月曜"), u"開館　9時||休館　月曜");
  EXPECT_EQ(UnescapeNoticeText(u"開館　9時||休館　月曜"), u"開館　9時\r\n休館　月曜");
  EXPECT_EQ(EscapeNoticeText(u"a\nb"), u"a|b");
  EXPECT_EQ(UnescapeNoticeText(u"a|b"), u"a\nb");
  EXPECT_EQ(EscapeNoticeText(u"a b\r\nc,d"), u"a　b||c　d");

  Notices n;
  n.date = u"2026/12/6";
  n.titles[0] = u"開館 案内";
  n.texts[1] = u"一行目\r\n二行目";
  const text::StringList lines = NoticesLines(n);
  // Titles and texts that were not set keep their default wording, so three notice lines are
  // written after the date.
  EXPECT_EQ(lines.Lines(), (Lines{u"2026/12/6", u"1,開館　案内,お知らせ１", u"2,イベント案内,一行目||二行目",
                                  u"3,図書館の利用について,お知らせ３"}));
  Notices back;
  ASSERT_EQ(ApplyNoticesLines(lines, back), 0);
  EXPECT_EQ(back.date, u"2026/12/6");
  EXPECT_EQ(back.titles[0], u"開館　案内");
  EXPECT_EQ(back.texts[1], u"一行目\r\n二行目");
  EXPECT_EQ(ApplyNoticesLines(text::StringList(), back), -2);
}

TEST(WebPageEditor, MarkersAndValues) {
  text::StringList page;
  page.AddLines({u"<html><head><title>", u"<!-- pagetitle -->", u"検索", u"</title></head><body>",
                 u"<!-- schlname -->", u"図書館", u"<p>", u"<!-- schlname -->", u"図書館", u"</p>", u"<!-- keyword -->"});
  EXPECT_TRUE(ApplyPageMarker(page, u"<!-- schlname -->", HtmlEscapePageText(u"北町&南町図書館")));
  EXPECT_TRUE(ApplyPageMarker(page, u"<!-- pagetitle -->", HtmlEscapePageText(u"<蔵書>")));
  // This marker is the last line and has no value line to replace; the call returns false and adds
  // none, so the count stays 11.
  EXPECT_FALSE(ApplyPageMarker(page, u"<!-- keyword -->", u"本"));
  EXPECT_FALSE(ApplyPageMarker(page, u"<!-- expl -->", u"x"));
  EXPECT_EQ(page[5], u"北町&amp;南町図書館");
  EXPECT_EQ(page[2], u"&lt;蔵書&gt;");
  EXPECT_EQ(page[8], u"図書館");
  EXPECT_EQ(page.Count(), 11);
  EXPECT_EQ(HtmlEscapePageText(u"a\"b'c"), u"a&quot;b&#39;c");

  // An empty line together with a message means refusal. Colours need # and six hex digits in
  // either case; links must be an http or https address or a bare file name; an image name is just
  // escaped.
  const struct {
    std::u16string_view marker, value, line, message;
  } items[] = {{u"<!-- bkcolor -->", u"#E7DEFE", u"#E7DEFE", u""},
               {u"<!-- bkcolor -->", u"#f4f5cb", u"#f4f5cb", u""},
               {u"<!-- bkcolor -->", u"red", u"", kBadColourMessage},
               {u"<!-- bkcolor -->", u"#12345G", u"", kBadColourMessage},
               {u"<!-- bkcolor -->", u"#1234567", u"", kBadColourMessage},
               {u"<!-- infolink -->", u"http://lib.example/koukaiinfo.txt", u"http://lib.example/koukaiinfo.txt", u""},
               {u"<!-- datalink -->", u"HTTPS://lib.example/a?b=1&c=2", u"HTTPS://lib.example/a?b=1&amp;c=2", u""},
               {u"<!-- datalink -->", u"webindex.txt", u"webindex.txt", u""},
               {u"<!-- datalink -->", u"javascript:alert(1)", u"", kBadLinkMessage},
               {u"<!-- datalink -->", u"../secret.txt", u"", kBadLinkMessage},
               {u"<!-- datalink -->", u"a\" onload=\"x", u"", kBadLinkMessage},
               {u"<!-- datalink -->", u"", u"", kBadLinkMessage},
               {u"<!-- bkimage -->", u"a<b>.jpg", u"a&lt;b&gt;.jpg", u""}};
  for (const auto& c : items) {
    std::u16string_view message;
    EXPECT_EQ(PageItemLine(c.marker, c.value, &message), c.line) << text::ToCp932(c.value);
    EXPECT_EQ(message, c.message) << text::ToCp932(c.value);
  }
}

TEST(WebPageEditor, SamplesPathsAndSupportFiles) {
  EXPECT_EQ(SampleCode(kSampleColours[0]), u"#D6C7FE");
  EXPECT_EQ(SampleCode(SwapRedBlue(kSampleColours[0])), u"#FEC7D6");
  // Index 4 here is the colour the dialog offers as sample 5, as the dialog's samples are counted
  // from 1.
  EXPECT_EQ(SampleCode(kSampleColours[4]), u"#E7DEFE");
  EXPECT_EQ(SampleCode(SwapRedBlue(kSampleColours[4])), u"#FEDEE7");
  EXPECT_EQ(SwapRedBlue(SwapRedBlue(0x123456)), 0x123456u);
  EXPECT_EQ(RgbCode(0x1A, 0x2B, 0x3C), u"#1A2B3C");
  // The template's name ends in an underscore and the edited page's does not, which keeps the
  // template from being overwritten by a save.
  EXPECT_EQ(PagePathsOf(2).templatePath, u"\\BX41\\WEBinfo\\kensaku_.html");
  EXPECT_EQ(PagePathsOf(1).fileName, u"sintyaku.html");
  EXPECT_EQ(PagePathsOf(0).workingCopy, u"\\BX41\\WEBinfo\\tosyokoukai.html");
  const auto search = SupportFiles(2);
  EXPECT_EQ(search.size(), 6u);
  EXPECT_EQ(search.back(), u"book2.gif");
  EXPECT_EQ(SupportFiles(0).size(), 5u);
  EXPECT_EQ(DefaultPointImage(1), u"book1.gif");
  EXPECT_EQ(DefaultPointImage(0), u"");
}

}  // namespace
}  // namespace catalogue::siryou
