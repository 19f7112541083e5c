// The synonym tree built from a source list, and the dictionary writers of
// the key editing: the files' bytes, merges with what is already there, and
// the failures that write nothing.
#include "search/skensaku/synonym_tree.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/codec.h"
#include "runtime/index/key_dictionaries.h"
#include "runtime/index/search_key.h"
#include "search/skensaku/dictionary_edits.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

using testkit::Cp932Lines;

// Source replaces the source list, Build turns it into tree files, and File reads back the one
// that a word belongs to. The tree stays on the drive between builds of one test, which is how the
// merges are checked.
class SynonymTreeTest : public ::testing::Test {
 protected:
  SynonymTreeTest() { std::filesystem::create_directories(drive.Host(u"D:\\BX41")); }
  void Source(std::initializer_list<std::u16string_view> lines) {
    drive.WriteBytes(u"D:\\BX41\\ruigo_zisyo.txt", Cp932Lines(lines));
  }
  int Build(bool readOnly = false) { return BuildSynonymTree(readOnly, processed); }
  std::string File(std::u16string_view word) const { return drive.ReadBytes(u"D:" + SynonymTreeFile(word)); }

  testkit::TempDrive drive;
  int processed = 0;
};

TEST_F(SynonymTreeTest, EachEntryLandsInTheFileOfItsFirstUnit) {
  // The path depends on the first unit only, so 辞典 and 辞書 share a file while 字引 has another. It is
  // the same path that the search's SynonymFileOf gives for 辞書. An empty word has no path.
  EXPECT_EQ(SynonymTreeFile(u"辞典"), u"\\BXRUIGO\\71\\414");
  EXPECT_EQ(SynonymTreeFile(u"字引"), u"\\BXRUIGO\\45\\343");
  EXPECT_EQ(SynonymTreeFile(u""), u"");

  Source({u"1,辞典,字引,辞書", u"0,本,書籍", u"1,本"});
  ASSERT_EQ(Build(), 0);
  // Flag 1 gives each of the three words a line with the others as its synonyms, and flag 0 gives
  // one line for 本. The line with 本 alone has no synonym and adds nothing: 3 + 1 + 0 = 4.
  EXPECT_EQ(processed, 4);
  EXPECT_EQ(File(u"辞典"), Cp932Lines({u"辞典/,字引,辞書", u"辞書/,辞典,字引"}));
  EXPECT_EQ(File(u"字引"), Cp932Lines({u"字引/,辞典,辞書"}));
  EXPECT_EQ(File(u"本"), Cp932Lines({u"本/,書籍"}));
  EXPECT_FALSE(drive.Exists(u"D:" + SynonymTreeFile(u"書籍"))) << "flag 0: the head word only";

  // Again: byte for byte the same; a further line merges into its word's line.
  const std::string before = File(u"辞典");
  // The merge skips synonyms that are already on the line, so running the same list again must not
  // lengthen it.
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(File(u"辞典"), before);
  EXPECT_EQ(File(u"字引"), Cp932Lines({u"字引/,辞典,辞書"}));
  Source({u"0,辞典,事典", u"0,本棚,棚", u"0,本,図書"});
  ASSERT_EQ(Build(), 0);
  // 事典 goes to the end of the existing line. The line of 辞書 stays as it was, because flag 0
  // changes the head word only.
  EXPECT_EQ(File(u"辞典"), Cp932Lines({u"辞典/,字引,辞書,事典", u"辞書/,辞典,字引"}));
  // 本棚 shares the file of 本 but is a word of its own, so it gets its own line instead of being
  // merged.
  EXPECT_EQ(File(u"本"), Cp932Lines({u"本/,書籍,図書", u"本棚/,棚"}));
}

TEST_F(SynonymTreeTest, MissingEmptyOrReadOnlyWriteNothing) {
  EXPECT_EQ(Build(), kSynonymSourceMissing);
  drive.WriteBytes(u"D:\\BX41\\ruigo_zisyo.txt", "");
  EXPECT_EQ(Build(), kSynonymSourceEmpty);
  Source({u"1,辞典,字引"});
  // A read-only run gives the same code as a missing source, although the source is there, and
  // creates no tree folder.
  EXPECT_EQ(Build(true), kSynonymSourceMissing);
  EXPECT_FALSE(drive.Exists(u"D:\\BXRUIGO"));

  // A tree file that cannot be read is kept, and the build says so.
  std::filesystem::create_directories(drive.Host(u"D:" + SynonymTreeFile(u"辞典")));
  // A directory stands where the file of 辞典 should be, so that file can be neither read nor
  // replaced.
  EXPECT_EQ(Build(), kSynonymTreeNotWritten);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(u"D:" + SynonymTreeFile(u"辞典"))));
  // The failure of one file does not stop the others: 字引 is still written.
  EXPECT_EQ(File(u"字引"), Cp932Lines({u"字引/,辞典"}));
}

// Words are ordered by character code, which puts * before kana and kana before kanji. Empty words
// and repeats are dropped, and words with the same first unit share a line, joined by commas.
TEST(DictionaryLinesTest, AscendingOncePerWordOneLinePerFirstUnit) {
  struct Case {
    std::vector<std::u16string> words, lines;
  };
  const Case cases[] = {
      {{u"かき", u"あお", u"あい"}, {u"あい,あお", u"かき"}},
      {{u"あい", u"あい", u"", u"*ゴミ", u"図鑑", u"あいう"}, {u"*ゴミ", u"あい,あいう", u"図鑑"}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DictionaryLines(c.words), c.lines);
}

// The new word is inserted at its place, さ between わ and か, so the list must already be
// descending. In this order a longer word stands before any word it begins with. A word already
// listed or an empty one returns false and changes nothing.
TEST(DropWordListTest, KeptDescending) {
  text::StringList words;
  for (std::u16string w : {u"わ", u"か", u"あ"}) words.Add(w);
  EXPECT_TRUE(AddDropWord(words, u"さ"));
  EXPECT_FALSE(AddDropWord(words, u"か"));
  EXPECT_FALSE(AddDropWord(words, u""));
  EXPECT_EQ(words.Lines(), (std::vector<std::u16string>{u"わ", u"さ", u"か", u"あ"}));
}

class DictionaryFileTest : public ::testing::Test {
 protected:
  DictionaryFileTest() {
    for (std::u16string_view f : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41"})
      std::filesystem::create_directories(drive.Host(f));
  }
  testkit::TempDrive drive;
};

// The words of the run are joined with what the file holds at that moment, so additions made by
// others are kept. あい is there already and 図鑑 is new. The result is also regrouped: *ゴミ and あい
// shared a line before and now have one each.
TEST_F(DictionaryFileTest, TheFileIsReadAgainAndOnlyTheRunsWordsAdded) {
  const std::u16string path = u"D:" + std::u16string(runtime::kSearchDropWordFile);
  drive.WriteBytes(path, Cp932Lines({u"*ゴミ,あい,あいう", u"本棚"}));
  EXPECT_EQ(MergeDictionaryFile(runtime::kSearchDropWordFile, {u"図鑑", u"あい"}), 0);
  EXPECT_EQ(drive.ReadBytes(path), Cp932Lines({u"*ゴミ", u"あい,あいう", u"図鑑", u"本棚"}));

  // Missing: the run's words alone; a file that cannot be read stays.
  EXPECT_EQ(MergeDictionaryFile(runtime::kKanaWordFile, {u"ほし"}), 0);
  EXPECT_EQ(drive.ReadBytes(u"D:" + std::u16string(runtime::kKanaWordFile)), Cp932Lines({u"ほし"}));
  std::filesystem::remove(drive.Host(path));
  std::filesystem::create_directories(drive.Host(path));
  // The directory in place of the file cannot be read as a dictionary, so the merge reports
  // failure and leaves it standing.
  EXPECT_EQ(MergeDictionaryFile(runtime::kSearchDropWordFile, {u"図鑑"}), kDictionaryNotWritten);
  EXPECT_TRUE(std::filesystem::is_directory(drive.Host(path)));
}

// A file that is not the suite's text is never rewritten (a UTF-8 file lost
// a byte of "ほん" to "?", a NUL split "ほ\0ん" into two words).
TEST_F(DictionaryFileTest, AFileThatIsNotOurTextStaysByteIdentical) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
  // arithmetic wraps around, and the top byte of each step is used.
  std::string random(4096, '\0');
  uint32_t x = 12345;
  for (char& c : random) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  // The bytes are held as std::string because one case contains a NUL, at which a plain character
  // pointer would end.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8 without a mark", "\xE3\x81\xBB\xE3\x82\x93\r\n"},
      {"a NUL inside a word", text::ToCp932(u"ほ") + std::string(1, '\0') + text::ToCp932(u"ん") + "\r\n"},
      {"random bytes", random},
  };
  for (std::u16string_view file : {runtime::kKanaWordFile, runtime::kSearchDropWordFile}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::u16string path = u"D:" + std::u16string(file);
      drive.WriteBytes(path, c.bytes);
      EXPECT_EQ(MergeDictionaryFile(file, {u"図鑑"}), kDictionaryNotWritten);
      // The failure code alone is not enough: the file must also be unchanged to the byte, since a
      // rewrite would lose what could not be decoded.
      EXPECT_EQ(drive.ReadBytes(path), c.bytes);
    }
  }
}

}  // namespace
}  // namespace search::skensaku
