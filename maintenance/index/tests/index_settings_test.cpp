/*
 * Checks how the index item settings, the build flags and the dictionaries pass between memory and
 * text files on a temporary drive. A test lays bytes at the path the loader or saver uses, calls
 * it, then compares the return code, the parsed values or the bytes left behind. Settings and
 * flags are tested in both directions, dictionaries only on loading, where an IndexDictionaries
 * holds the compound words itself and the kana words and variants in its Keys(). Cases looped
 * inside one test share the drive, so each must replace or remove what the one before it left.
 */
#include "maintenance/index/index_settings.h"

#include <gtest/gtest.h>

#include "maintenance/index/index_dictionaries.h"
#include "platform/text/compare.h"
#include "platform/text/unicode.h"
#include "runtime/index/key_dictionaries.h"
#include "testkit/temp_drive.h"

namespace maintenance::index {
namespace {

// GoogleTest builds a new fixture for each test, so a file never passes from one test to the next,
// only between the cases of one loop.
class IndexFiles : public ::testing::Test {
 protected:
  testkit::TempDrive drive_;
};

// Turns the flags into the ascending list of the numbers that are on, so a failed comparison
// prints item numbers; an empty list means every item is off.
std::vector<int> Checked(const IndexItems& items) {
  std::vector<int> out;
  for (int n = 0; n < kIndexItemCount; ++n) {
    if (items[n]) out.push_back(n);
  }
  return out;
}

TEST_F(IndexFiles, ItemSettingsRead) {
  struct Case {
    const char* file;  // nullptr: no file
    std::vector<int> checked;
  };
  // Without a file the standard items 0 to 11 stay on. Once a file exists it decides alone: an
  // item it doesn't list is off, and an empty file turns all off. A line counts only as number,1,
  // so "5,1,x" (a third field), "25,1" (out of range) and "1,x" turn nothing on, and none of them
  // makes the load fail.
  const Case kCases[] = {
      {nullptr, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"3,1\r\n12,1\r\n5,1,x\r\n25,1\r\n", {3, 12}},
      {"19,1\r\n", {19}},
      {"0,0\r\n1,x\r\n2,1\r\n", {2}},
      {"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file == nullptr ? "none" : c.file);
    drive_.WriteBytes(u"D:\\BXGYO\\BXI\\keep.txt", "");
    // The drive still holds the previous case's file; removing one that isn't there is no error.
    std::filesystem::remove(drive_.Host(kIndexItemSettingsFile));
    if (c.file != nullptr) drive_.WriteBytes(kIndexItemSettingsFile, c.file);
    IndexItems items;
    EXPECT_EQ(LoadIndexItemSettings(items), 0);
    EXPECT_EQ(Checked(items), c.checked);
  }
}

TEST_F(IndexFiles, ItemSettingsSavedAsTwentyLines) {
  // Plain text that is no settings line is still text, so the save replaces it, unlike the damaged
  // bytes further down.
  drive_.WriteBytes(kIndexItemSettingsFile, "garbage");
  ASSERT_EQ(SaveIndexItemSettings(IndexItems{}), 0);
  std::string expected;
  for (int n = 0; n < 20; ++n) expected += std::to_string(n) + (n < 12 ? ",1\r\n" : ",0\r\n");
  EXPECT_EQ(drive_.ReadBytes(kIndexItemSettingsFile), expected);
  IndexItems read;
  // The defaults equal what was saved, so without clearing them a load that did nothing would pass
  // too.
  read.on.fill(false);
  ASSERT_EQ(LoadIndexItemSettings(read), 0);
  EXPECT_EQ(read.on, IndexItems{}.on);
}

TEST_F(IndexFiles, BuildFlags) {
  struct Case {
    const char* file;
    bool tankanzi, izitai, minimum;
  };
  // Flags go by position in the first line only, and a field that is absent is false: "1" sets
  // tankanzi alone, while an empty first line hides the "1,1,1" after it.
  const Case kCases[] = {
      {"0,1,0\r\n", false, true, false},
      {"1\r\n", true, false, false},
      {"1,1,0\r\n", true, true, false},
      {"1,0,1\r\n", true, false, true},
      {"\r\n1,1,1\r\n", false, false, false},  // an empty first line
      {nullptr, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file == nullptr ? "none" : c.file);
    std::filesystem::remove(drive_.Host(kIndexBuildFlagsFile));
    if (c.file != nullptr) drive_.WriteBytes(kIndexBuildFlagsFile, c.file);
    const IndexBuildFlags flags = ReadIndexBuildFlags();
    EXPECT_EQ(flags.tankanzi, c.tankanzi);
    EXPECT_EQ(flags.izitai, c.izitai);
    EXPECT_EQ(flags.minimum, c.minimum);
  }
  // The last case left no file, so this write also has to create it.
  ASSERT_EQ(WriteIndexBuildFlags(true, false, true), 0);
  EXPECT_EQ(drive_.ReadBytes(kIndexBuildFlagsFile), "1,0,1\r\n");
}

// A file that is not the suite's text is never rewritten, and a damaged
// item file is not read as "every item off" (the default build then
// cleared the tree and built nothing).
TEST_F(IndexFiles, DamagedFilesStayByteIdentical) {
  std::string random(4096, '\0');
  uint32_t x = 7;
  // A fixed seed gives the same bytes on every run. Unsigned arithmetic wraps at 32 bits, and the
  // top byte is taken because the low bits of such a generator repeat soonest. From 7 the first
  // state is 3429651764, whose top byte is 204.
  for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  const struct {
    const char* name;
    std::string bytes;
  } damages[] = {{"random bytes", random}, {"a NUL", std::string("0,1\r\n1,\0\r\n", 10)}};
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    drive_.WriteBytes(kIndexItemSettingsFile, d.bytes);
    IndexItems items;
    EXPECT_LT(LoadIndexItemSettings(items), 0);
    EXPECT_EQ(items.on, IndexItems{}.on) << "the standard items stay";
    EXPECT_LT(SaveIndexItemSettings(IndexItems{}), 0);
    EXPECT_EQ(drive_.ReadBytes(kIndexItemSettingsFile), d.bytes);

    drive_.WriteBytes(kIndexBuildFlagsFile, d.bytes);
    EXPECT_LT(WriteIndexBuildFlags(true, false, true), 0);
    EXPECT_EQ(drive_.ReadBytes(kIndexBuildFlagsFile), d.bytes);
  }
  // The file has to go first, since a folder can't be created where a regular file stands. The
  // save must then fail and leave the folder in place.
  std::filesystem::remove(drive_.Host(kIndexItemSettingsFile));
  std::filesystem::create_directories(drive_.Host(kIndexItemSettingsFile));
  EXPECT_LT(SaveIndexItemSettings(IndexItems{}), 0);
  EXPECT_TRUE(std::filesystem::is_directory(drive_.Host(kIndexItemSettingsFile)));
}

// Strictly descending: two equal neighbours fail as well, so this also rules out duplicates. A
// list of none or one passes.
void ExpectDescending(const text::StringList& list) {
  for (int i = 1; i < list.Count(); ++i) EXPECT_GT(text::CompareText(list[i - 1], list[i]), 0) << i;
}

// A dictionary holding a NUL is no text file: loaded as a missing one, and
// the same lines without it load.
TEST_F(IndexFiles, DictionariesHoldingANulAreNotLoaded) {
  struct Case {
    std::u16string_view file;
    std::string text;
  };
  const Case kCases[] = {
      {runtime::kKanaWordFile, "\x83\x7B\x83\x93,\x83\x4C\r\n"},
      {runtime::kCompoundWordFile, "\x90\x7D\x8F\x91/\x90\x7D/\x8F\x91\r\n"},
      {runtime::kVariantFile, "\x90\x7D,\x88\xC1\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.file));
    for (const bool nul : {true, false}) {
      // The NUL is added as a counted string, because appending a literal that starts with one
      // would add nothing.
      drive_.WriteBytes(c.file, nul ? c.text + std::string(1, '\0') + "x\r\n" : c.text);
      IndexDictionaries d;
      const int kana = d.LoadKanaWordDictionary();
      const int compounds = d.LoadCompoundWordDictionary();
      const int variants = d.LoadVariantDictionary();
      const int rc = c.file == runtime::kKanaWordFile ? kana : c.file == runtime::kCompoundWordFile ? compounds : variants;
      EXPECT_EQ(rc, nul ? -1 : 0);
      const int count = c.file == runtime::kKanaWordFile       ? d.Keys().KanaWords().Count()
                        : c.file == runtime::kCompoundWordFile ? d.CompoundWords().Count()
                                                               : d.Keys().Variants().variants.Count();
      // The kana line holds two words parted by a comma, so it counts 1 + 1 = 2; the other two
      // files give one entry each.
      EXPECT_EQ(count, nul ? 0 : 1 + (c.file == runtime::kKanaWordFile ? 1 : 0));
      drive_.WriteBytes(c.file, "");
    }
  }
}

TEST_F(IndexFiles, KanaWordsKeepTheLongestOfASharedBeginning) {
  struct Case {
    std::u16string file;
    std::vector<std::u16string> words;
  };
  // Spaces, commas and line ends all part words, and empty fields vanish. A word that begins a
  // longer one is dropped: ほん goes because of ほんや, though not because of えほん, which only ends in
  // it. The result is in descending order, so か comes before あいう.
  const Case kCases[] = {
      {u"ほん ほんや\r\nえほん,ほん\r\n", {u"ほんや", u"えほん"}},
      {u"あい,あいう,か\r\n", {u"か", u"あいう"}},
      {u"ねこ\r\nねこ\r\n,,\r\n", {u"ねこ"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(text::ToUtf8(c.file));
    drive_.WriteCp932(runtime::kKanaWordFile, c.file);
    IndexDictionaries d;
    EXPECT_EQ(d.LoadKanaWordDictionary(), 0);
    EXPECT_EQ(d.Keys().KanaWords().Lines(), c.words);
  }
}

TEST_F(IndexFiles, CompoundEntriesInDescendingOrder) {
  // Slashes become commas in the loaded entry, the text after a comma (本) is dropped, and the
  // repeated 図書館員 is kept once. In descending order 日本語 stands before 日本, which it begins with.
  drive_.WriteCp932(runtime::kCompoundWordFile,
                    u"図書館員/図書/館員,本\r\n日本語/日本/語\r\n日本/日/本\r\n図書館員/図書/館員\r\n");
  IndexDictionaries d;
  ASSERT_EQ(d.LoadCompoundWordDictionary(), 0);
  EXPECT_EQ(d.CompoundWords().Lines(),
            (std::vector<std::u16string>{u"日本語,日本,語", u"日本,日,本", u"図書館員,図書,館員"}));
  ExpectDescending(d.CompoundWords());
}

TEST_F(IndexFiles, VariantPairsInFileOrder) {
  // The first field is the standard form and each later, different one a variant of it. The two
  // lists run in parallel, so 国 appears twice, for 國 and 圀. A form paired with itself (竜,竜) or
  // standing alone (辺) adds nothing.
  drive_.WriteCp932(runtime::kVariantFile, u"国,國,圀\r\n竜,竜\r\n辺\r\n高,髙,高\r\n");
  IndexDictionaries d;
  ASSERT_EQ(d.LoadVariantDictionary(), 0);
  EXPECT_EQ(d.Keys().Variants().variants.Lines(), (std::vector<std::u16string>{u"國", u"圀", u"髙"}));
  EXPECT_EQ(d.Keys().Variants().standards.Lines(), (std::vector<std::u16string>{u"国", u"国", u"高"}));
}

TEST_F(IndexFiles, MissingDictionariesGiveEmptyLists) {
  IndexDictionaries d;
  // Old entries are put in first, so the zero counts below show that a failed load empties its
  // lists and doesn't leave earlier content in use.
  d.Keys().KanaWords().Add(u"古い");
  d.CompoundWords().Add(u"古い,古");
  d.Keys().Variants().variants.Add(u"國");
  d.Keys().Variants().standards.Add(u"国");
  EXPECT_EQ(d.LoadVariantDictionary(), -1);
  EXPECT_EQ(d.LoadKanaWordDictionary(), -1);
  EXPECT_EQ(d.LoadCompoundWordDictionary(), -1);
  EXPECT_EQ(d.LoadDropWordDictionary(), -1);
  EXPECT_EQ(d.LoadSingleKanjiDictionary(), -1);
  EXPECT_EQ(d.Keys().KanaWords().Count(), 0);
  EXPECT_EQ(d.CompoundWords().Count(), 0);
  EXPECT_EQ(d.Keys().Variants().variants.Count(), 0);
  EXPECT_EQ(d.Keys().Variants().standards.Count(), 0);
  EXPECT_EQ(d.Keys().DropWords().Count(), 0);
  EXPECT_FALSE(d.Keys().IsSingleKanjiAdmitted(u"川"));
  // An empty file counts as missing.
  drive_.WriteBytes(runtime::kKanaWordFile, "");
  EXPECT_EQ(d.LoadKanaWordDictionary(), -1);
}

}  // namespace
}  // namespace maintenance::index
