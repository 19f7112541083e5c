// Free text with control characters, commas, blanks and quotes through the
// settings writers and back through both readers of each file.
#include "settings/files/free_text.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/services/service_profiles.h"
#include "runtime/services/settings_readers.h"
#include "runtime/services/start_up_view.h"
#include "settings/files/password_scramble.h"
#include "settings/files/school_settings.h"
#include "settings/files/tests/settings_fixture.h"
#include "settings/files/user_files.h"

namespace settings {
namespace {

using namespace std::string_literals;

// Each case runs through all three tests, so one added here is checked against the conversion
// function, the school file and the user file.
struct FreeTextCase {
  const char* name;
  // A string object keeps its length, so with the `s` suffix the text after an embedded NUL
  // survives; a plain literal would end there. In the escape case the literal is split because B
  // is a hex digit and would otherwise join the \x1B.
  std::u16string value;
  std::u16string stored;
};

// Controls as every writer stores them (tab, CR, LF, CR LF: one U+3000;
// NUL and the others dropped), then the free-text rulings.
const FreeTextCase kCases[] = {
    {"tab", u"A\tB", u"A\u3000B"},
    {"CR LF", u"東\r\n小学校", u"東\u3000小学校"},
    {"NUL", u"東\0小学校"s, u"東小学校"},
    {"escape", u"A\x1B" u"B", u"AB"},
    {"blank comma quote", u"A B,\"C\"", u"A\u3000B，＂C＂"},
};

TEST(FreeText, ControlsAndSeparatorsAreStoredOneWay) {
  for (const FreeTextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StoreFreeText(c.value), c.stored);
  }
}

using FreeTextFiles = testing::SettingsFiles;

TEST_F(FreeTextFiles, ASchoolNameReadsBackWholeThroughBothReaders) {
  for (const FreeTextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SchoolTable table;
    table.rows[1] = {u"1", u"007"};
    table.rows[2] = {u"2", c.value};
    // The row after the free text is the probe: a line break left in the name would split its line
    // and disturb what follows.
    table.rows[3] = {u"3", u"6"};
    ASSERT_EQ(SaveSchoolSettings(program, table), 0);

    SchoolTable loaded;
    ASSERT_EQ(LoadSchoolSettings(loaded), 0);
    EXPECT_EQ(loaded.Value(2), c.stored);
    EXPECT_EQ(loaded.Value(3), u"6") << "the line after it is kept";

    // The second reader is the start-up program's own, which turns the same file into typed
    // values: the school number stays text with its zeros, the grade count becomes a number.
    runtime::LabelBoard board;
    runtime::ProgramServices start(runtime::ServiceProfileOf(u"bx41start"), &board);
    ASSERT_EQ(runtime::ReadSchoolSettings(start), 0);
    EXPECT_EQ(start.values.SchoolName, c.stored);
    EXPECT_EQ(start.values.SchoolNumberText, u"007");
    EXPECT_EQ(start.values.GradeCount, 6);
  }
}

TEST_F(FreeTextFiles, AUserNameReadsBackWholeAndItsPasswordStays) {
  program.values.ExclusiveMode = 1;
  for (const FreeTextCase& c : kCases) {
    SCOPED_TRACE(c.name);
    UserFile file;
    // The second user shows whether the first name spilled over into the next line, and the
    // password shows whether a comma in the name shifted the fields.
    file.rows = {{c.value, u"pw", u"2", u""}, {u"next", u"pw2", u"1", u""}};
    ASSERT_EQ(SaveUsers(program, file), 0);
    std::vector<UserLine> lines;
    ASSERT_EQ(LoadUserFile(lines), 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, c.stored);
    EXPECT_EQ(lines[0].password, u"pw");
    EXPECT_EQ(lines[1].name, u"next");
  }
}

}  // namespace
}  // namespace settings
