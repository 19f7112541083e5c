#include "runtime/program_profile.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "runtime/launch.h"
#include "runtime/service_profiles.h"

namespace runtime {
namespace {

std::u16string Three(int32_t build) {
  std::string s = std::to_string(1000 + build).substr(1);
  return std::u16string(s.begin(), s.end());
}

TEST(ProgramProfiles, EveryProgramHasOneRowWhoseBuildsAgree) {
  std::set<std::u16string_view> names;
  for (const ProgramProfile& p : AllProfiles()) {
    SCOPED_TRACE(text::ToUtf8(p.program));
    EXPECT_TRUE(names.insert(p.program).second);
    EXPECT_EQ(p.programFile, std::u16string(p.program) + u".exe");
    EXPECT_EQ(p.forms[0], u"TMainForm");
    EXPECT_EQ(p.versionLine.substr(0, 7), u"Bld." + Three(p.buildNumber));
    if (!p.stamp.empty()) {
      EXPECT_EQ(p.stamp.substr(0, 8), u"BBLD1" + Three(p.buildNumber));
      EXPECT_EQ(p.stamp.substr(9, 10), p.buildDate);
      EXPECT_EQ(p.stamp.back(), u'$');
    }
    EXPECT_EQ(p.caption.substr(0, 11), u"BibriumV4.1");
    if (p.checksMenuId) {
      // The menu number belongs to this very program in the launch table,
      // and the services know the same number and title.
      EXPECT_EQ(ProgramOfMenu(p.menuId), p.program);
      const ServiceProfile* s = FindServiceProfile(p.program);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->menuId, p.menuId);
      EXPECT_EQ(s->menuTitle, p.menuTitle);
      EXPECT_FALSE(p.start.event.empty());
      EXPECT_FALSE(p.end.event.empty());
      EXPECT_FALSE(p.windowFile.empty());
    }
  }
  EXPECT_EQ(names.size(), 16u);
}

TEST(ProgramProfiles, GuardsAndRecordsDifferAsEachProgramNeeds) {
  const ProgramProfile& siryou = ProfileOf(u"bx41siryou");
  EXPECT_EQ(siryou.instanceName, u"bx41siryou");
  EXPECT_EQ(siryou.start.event, u"103");
  EXPECT_EQ(text::ToCp932(siryou.end.detail), "\x81\x7C") << "the full-width hyphen-minus";
  EXPECT_EQ(text::ToCp932(ProfileOf(u"bx41tanmatu").end.detail), "\x81\x5B") << "the long-vowel mark";
  EXPECT_EQ(ProfileOf(u"bx41school").end.message, u"スタートメニュー終了");
  EXPECT_EQ(ProfileOf(u"bx41syosiconvert").instanceName, u"bx41convert");
  EXPECT_EQ(ProfileOf(u"bx41syosiconvert").instanceMessage, u"既に起動しています！");
  EXPECT_TRUE(ProfileOf(u"bx41syosiconvert32").instanceName.empty());
  EXPECT_TRUE(ProfileOf(u"bx41notice").instanceName.empty());
  EXPECT_FALSE(ProfileOf(u"bx41menu").updateOffer);
  EXPECT_EQ(ProfileOf(u"bx41restore").versionFile, u"bx41restr.exe");
  EXPECT_EQ(ProfileOf(u"bx41mkindex").update.message, u"アップデート実行");
  EXPECT_EQ(FindProfile(u"bx41nothing"), nullptr);
}

TEST(ProgramProfiles, TheVersionBoxHasThreeLines) {
  std::u16string t = VersionText(ProfileOf(u"bx41mkindex"));
  EXPECT_EQ(t.substr(0, t.find(u'\n')), u"Bld.034 2019/07/18 ");
  EXPECT_NE(t.find(u"\nBibriumV4.1 bx41mkindex.exe\n"), std::u16string::npos);
}

}  // namespace
}  // namespace runtime
