// Values with control characters through every writer of this folder and
// back through both readers: each value reads back whole, and nothing
// written after it is lost.
#include <gtest/gtest.h>

#include <string>

#include "platform/fs/files.h"
#include "platform/text/codec.h"
#include "platform/text/comma_text.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/services/operation_log.h"
#include "runtime/files/tagged_fields.h"
#include "testkit/temp_drive.h"

namespace runtime {
namespace {

using namespace std::string_literals;

struct ControlCase {
  const char* name;
  std::u16string value;
  std::u16string stored;  // what every writer keeps of it
};

// The one rule: tab, CR, LF and a CR LF pair become one U+3000 each; NUL and
// the other controls are dropped.
const ControlCase kControlCases[] = {
    {"tab", u"Tom\tJerry", u"Tom\u3000Jerry"},
    {"CR LF", u"Tom\r\nJerry", u"Tom\u3000Jerry"},
    {"lone CR and lone LF", u"a\rb\nc", u"a\u3000b\u3000c"},
    {"NUL", u"Tom\0Jerry"s, u"TomJerry"},
    {"other controls", u"a\x01\x1B\x1F" u"b", u"ab"},
    {"controls at both ends", u"\r\nab\t", u"\u3000ab\u3000"},
};

TEST(StoredValues, ControlsBecomeOneRule) {
  for (const ControlCase& c : kControlCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithoutControls(c.value), c.stored);
    EXPECT_EQ(RecordValue(c.value), c.stored);
    EXPECT_EQ(StoredRecordText(c.value), c.stored);
  }
  // The earlier rulings stay: a comma of a value, a blank anywhere.
  EXPECT_EQ(RecordValue(u"a, b\tc"), u"a，\u3000b\u3000c");
  EXPECT_EQ(StoredRecordText(u",$T1a b\tc,$$"), u",$T1a\u3000b\u3000c,$$");
}

class StoredRecords : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(fs::CreateDirectories(u"\\BXDAT\\ZBDATA41"), 0); }
  testkit::TempDrive drive_;
};

TEST_F(StoredRecords, ATitleWithControlsReadsBackWholeThroughBothReaders) {
  using Splitter = std::vector<TaggedField> (*)(std::u16string_view);
  const std::pair<const char*, Splitter> kSplitters[] = {{"comma text", SplitByCommaText},
                                                         {"marker", SplitByMarker}};
  int32_t n = 1;
  for (const ControlCase& c : kControlCases) {
    for (bool built : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (built ? " / assembled" : " / whole text"));
      // Assembled through the items, or a whole text handed to the writer.
      const std::u16string text =
          built ? RecordTextBuilder(n).Add(u"T1", c.value).Add(u"p", u"2019").Text()
                : u",$v" + text::IntToText(n) + u",$T1" + c.value + u",$p2019,$$";
      ASSERT_EQ(WriteBibRecord(n, text), 0);
      RecordMemo memo;
      ASSERT_EQ(ReadBibRecord(n, memo), 1);
      for (const auto& [how, split] : kSplitters) {
        SCOPED_TRACE(how);
        const std::vector<TaggedField> fields = split(memo.memo);
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[1], (TaggedField{u'T', 1, c.stored}));
        EXPECT_EQ(fields[2], (TaggedField{u'p', 0, u"2019"}));
      }
      EXPECT_NE(memo.memo.find(u",$$\r\n"), std::u16string::npos) << "the end marker stays";
      ++n;
    }
  }
}

TEST(StoredLogLines, ADetailWithControlsOrCommasStaysOneRecordOfItsFields) {
  testkit::TempDrive drive;
  ASSERT_EQ(fs::CreateDirectories(kLogFolder), 0);
  LogEnvironment env;
  env.LogLevel = 3;
  env.LogFieldMask = u"111111111";
  env.menuText = u"24";
  env.logDate = u"20260406";
  env.computerName = u"PC01";
  env.userName = u"tanaka";
  OperationLog log;
  log.SetEnvironment(env);
  for (const ControlCase& c : kControlCases) {
    log.WriteLog({7, u"101", u"201", u"失敗", c.value});
  }
  log.WriteLog({7, u"102", u"201", u"a,b", u"1,2,3"});

  text::StringList lines;
  ASSERT_EQ(fs::LoadStringList(log.LogFilePath(), lines), 0);
  ASSERT_EQ(lines.Count(), static_cast<int>(std::size(kControlCases)) + 1);
  for (size_t i = 0; i < std::size(kControlCases); ++i) {
    SCOPED_TRACE(kControlCases[i].name);
    const std::vector<std::u16string> f = text::SplitCommaText(lines[static_cast<int>(i)]);
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[5], kControlCases[i].stored);
    EXPECT_EQ(f[6], u"PC01");
    EXPECT_EQ(f[7], u"tanaka");
  }
  const std::vector<std::u16string> last = text::SplitCommaText(lines[lines.Count() - 1]);
  ASSERT_EQ(last.size(), 8u);
  EXPECT_EQ(last[4], u"a，b");
  EXPECT_EQ(last[5], u"1，2，3");
}

}  // namespace
}  // namespace runtime
