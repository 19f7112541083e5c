// The search window's full-text mode, classification panel, key editing
// with the dictionaries at the close, the synonym tree offered at the first
// activation, the menu commands that open files and the gestures, in
// process and headless on a drive of block files written in code.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/proc/command_line.h"
#include "platform/shell/open.h"
#include "platform/text/codec.h"
#include "platform/text/unicode.h"
#include "platform/ui/headless.h"
#include "runtime/web/build_check.h"
#include "runtime/records/catalogue_records.h"
#include "runtime/records/control_record.h"
#include "runtime/records/record_state.h"
#include "runtime/files/tagged_fields.h"
#include "search/skensaku/main_form.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"

namespace search::skensaku {
namespace {

using testkit::Cp932Lines;

// The constructor writes a small catalogue and the settings, but no synonym tree: Start() decides
// on that, because its absence makes the program ask a question.
class FullTextFlow : public ::testing::Test {
 protected:
  FullTextFlow() {
    for (std::u16string_view f : {u"D:\\BXGYO\\BXI", u"D:\\BXGYO\\HAITA41", u"D:\\BXGYO\\BXLGS41", u"D:\\BXGYO\\KIDOU41",
                                  u"C:\\BX41LENV", u"D:\\BX41\\Bin", u"D:\\BXDAT\\BXZFLAG41", u"D:\\BXDAT\\ZBDATA41",
                                  u"D:\\BXDAT\\ZLDATA41"})
      std::filesystem::create_directories(drive.Host(f));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Cp932Lines({u"3,1,1", u"7,1", u"9,1"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\logenv41.txt", Cp932Lines({u"1,1", u"23,0,111111111,3"}));
    drive.WriteBytes(u"D:\\BXGYO\\BXI\\delkotoba_zisyo.txt", Cp932Lines({u"*ゴミ,あい,あいう"}));
    runtime::WriteControlRecord({.recordCount = 9, .lastRegistrationNumber = 9, .highestBlockIndex = 0});
    // The slots are counted from 0, so number n lies at n - 1. All ten states are set to 1
    // although only five of the numbers get a text below.
    std::string states(40 * 10, '\0');
    for (int n = 1; n <= 10; ++n) {
      runtime::RecordStateEntry e;
      e.registrationNumber = n;
      e.status = 1;
      e.Encode(std::span<char, 40>(states.data() + (n - 1) * 40, 40));
    }
    drive.WriteBytes(u"D:" + runtime::RecordStateFilePath(0), states);
    Bib(1, u"1数の本", u"480");
    Bib(2, u"1旅", u"548.2");
    // Titles in full-width and half-width letters and in different cases, so that the searches
    // must match across both. The leading 1 is part of the stored field and does not appear in the
    // hit list.
    Bib(5, u"1Ｐｙｔｈｏｎ", u"84");
    Bib(7, u"1Java入門", u"007");
    Bib(9, u"1ＪＡＶＡの本", u"007");
    const char* argv[] = {"bx41skensaku", "23"};
    proc::SetArguments(2, argv);
  }
  static void Bib(int32_t n, std::u16string_view title, std::u16string_view classification) {
    ASSERT_EQ(runtime::WriteBibRecord(n, runtime::RecordTextBuilder(n).Add(u"T", title).Add(u"b", classification).Text()),
              0);
  }
  // With withTree the empty folder alone is enough to keep the question away. Without it the
  // question is asked during Show(), so the answer has to be queued before this call.
  TMainForm& Start(bool withTree = true) {
    if (withTree) std::filesystem::create_directories(drive.Host(u"D:\\BXRUIGO"));
    TMainForm& form = app.CreateForm<TMainForm>();
    app.CreateForm<TItiranDialog>();
    app.CreateForm<TSyousaiDialog>();
    form.Show();
    return form;
  }
  // Old messages are cleared first, so Shown() afterwards gives only those of this search, which
  // the Enter key starts.
  void Type(TMainForm& form, ui::Edit& edit, std::u16string_view text) {
    app.ClearMessages();
    ASSERT_TRUE(edit.UserSetText(text));
    ASSERT_TRUE(form.UserKey(&edit, ui::kKeyEnter, u'\r'));
  }
  // Looks the row up by its text, since the sorted key list moves rows around. A missing text
  // stops here and never reaches UserSelect as -1.
  void Select(ui::ListBox& list, std::u16string_view item) {
    const int at = list.Items().IndexOf(item);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(list.UserSelect(at));
  }
  std::vector<std::u16string> Shown() const {
    std::vector<std::u16string> out;
    for (const ui::MessageRecord& m : app.Messages()) out.push_back(m.text);
    return out;
  }
  std::vector<std::u16string> Keys(const TMainForm& form) const { return form.LBkeylist.Items().Lines(); }

  testkit::TempDrive drive;
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
};

TEST_F(FullTextFlow, TheFullTextModeScansTheRecords) {
  TMainForm& form = Start();
  ASSERT_TRUE(form.RBzenbun.UserClick());
  Type(form, form.Ekeyword, u"java");
  EXPECT_EQ(form.Lhitnum.Caption(), u"2");
  // The key java finds both the full-width and the half-width title regardless of case. With equal
  // scores the higher number comes first.
  EXPECT_EQ(form.LBitiran.Items().Lines(),
            (std::vector<std::u16string>{u"100 ,000009,ＪＡＶＡの本", u"100 ,000007,Java入門"}));
  EXPECT_FALSE(form.PBzenbun.Visible());
  EXPECT_EQ(form.PBzenbun.Position(), 1);
  EXPECT_EQ(form.PBzenbun.Max(), 1);

  // The only key removed: the edited list finds no key.
  Select(form.LBkeylist, u"java");
  ASSERT_TRUE(form.Bkeydel.UserClick());
  app.ClearMessages();
  ASSERT_TRUE(form.Bsaikensaku.UserClick());
  // The search button works from the edited key list, which is now empty, and not from java still
  // standing in the entry box; so it refuses with this message.
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"１文字の検索語を許可するか、検索語を変更して下さい！"}));
}

TEST_F(FullTextFlow, TheClassificationPanelSearchesEbunrui) {
  TMainForm& form = Start();
  ASSERT_TRUE(form.N40->UserClick());
  EXPECT_TRUE(form.Pbunrui.Visible());
  EXPECT_TRUE(form.Lsetumei3.Visible());
  EXPECT_FALSE(form.Lsetumei2.Visible());
  // Typed in full-width digits but searched as 48. The match may lie inside the number: 480 begins
  // with it and 548.2 has it after the 5.
  Type(form, form.Ebunrui, u"４８");
  EXPECT_EQ(form.Lhitnum.Caption(), u"2");
  // The row text is compared exactly: the panel writes the score without a space after it, while
  // the list sorted by number below has 100 followed by one.
  EXPECT_EQ(form.LBitiran.Items().Lines(), (std::vector<std::u16string>{u"100,000001,数の本", u"100,000002,旅"}));
  EXPECT_EQ(form.CBsort.ItemIndex(), 0);
  ASSERT_TRUE(form.CBsort.UserSelect(1));
  EXPECT_EQ(form.LBitiran.Items().Lines(),
            (std::vector<std::u16string>{u"000001,100 ,数の本", u"000002,100 ,旅"}));

  // A keyword search's key list edited, then the panel again.
  ASSERT_TRUE(form.RBzenbun.UserClick());
  // The slash separates two keys, which gives the list a second key to remove.
  Type(form, form.Ekeyword, u"java/python");
  Select(form.LBkeylist, u"python");
  ASSERT_TRUE(form.Bkeydel.UserClick());
  ASSERT_TRUE(form.Bsaikensaku.Visible());
  ASSERT_TRUE(form.CBsort.UserSelect(0));
  // The panel has to search for what Ebunrui still holds and drop the edited key list. Had it used
  // that list, it would have looked for java; instead the hits are the same two as before and the
  // only key is 48.
  ASSERT_TRUE(form.Bbunruienter.UserClick());
  EXPECT_EQ(form.Lhitnum.Caption(), u"2");
  EXPECT_EQ(Keys(form), (std::vector<std::u16string>{u"48"}));

  Type(form, form.Ebunrui, u"99");
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"一致するデータは見つかりません！"}));
  // Closing the panel also ends its search, so the count goes back to 0.
  ASSERT_TRUE(form.BBbangouclose.UserClick());
  EXPECT_FALSE(form.Pbunrui.Visible());
  EXPECT_EQ(form.Lhitnum.Caption(), u"0");
}

TEST_F(FullTextFlow, EditedKeysGoIntoTheDictionariesAtTheClose) {
  TMainForm& form = Start();
  Type(form, form.Ekeyword, u"星の図鑑");
  EXPECT_EQ(Keys(form), (std::vector<std::u16string>{u"図鑑", u"星の", u"星の図鑑"}));
  Select(form.LBkeylist, u"図鑑");
  ASSERT_TRUE(form.Bkeydel.UserClick());
  // The tag tells the keep button which dictionary is meant: 2 after a key was removed, for the
  // drop words, and 1 after a key was replaced, for the kana words.
  EXPECT_EQ(form.Bkeyeditkioku.Tag(), 2);
  app.ClearMessages();
  ASSERT_TRUE(form.Bkeyeditkioku.UserClick());
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"辞書を変更しました。"}));
  // Keeping the word resets the editing controls, and with the button disabled the same edit
  // cannot be kept twice.
  EXPECT_EQ(form.Bkeydel.Caption(), u"除外");
  EXPECT_EQ(form.Ekeyedit.Text(), u"");
  EXPECT_FALSE(form.Bkeyeditkioku.Enabled());
  Type(form, form.Ekeyword, u"植物の図鑑");
  EXPECT_EQ(Keys(form), (std::vector<std::u16string>{u"植物の", u"植物の図鑑"}));

  // A key replaced in place: the sorted list puts it where it belongs.
  Select(form.LBkeylist, u"植物の図鑑");
  ASSERT_TRUE(form.Ekeyedit.UserSetText(u"あさがお"));
  ASSERT_TRUE(form.Bkeyedit.UserClick());
  // あさがお takes the place of 植物の図鑑 but sorts before 植物の, so it ends up in the first row.
  EXPECT_EQ(Keys(form), (std::vector<std::u16string>{u"あさがお", u"植物の"}));
  EXPECT_EQ(form.Bkeyedit.Caption(), u"*編集");
  EXPECT_TRUE(form.Bsaikensaku.Visible());
  EXPECT_EQ(form.Bkeyeditkioku.Tag(), 1);
  ASSERT_TRUE(form.Bkeyeditkioku.UserClick());
  // The change is so far only noted in memory; the file is written at the close.
  EXPECT_EQ(form.State().KanaWordDictionaryChanged, 1);

  // Another terminal adds a word meanwhile; it stays.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\delkotoba_zisyo.txt", Cp932Lines({u"*ゴミ,あい,あいう", u"本棚"}));
  // The question is asked inside Close(), so the answer must be waiting before the call.
  ui::Headless(app)->QueueAnswer(ui::Answer::kYes);
  app.ClearMessages();
  form.Close();
  ASSERT_FALSE(app.Messages().empty());
  EXPECT_EQ(app.Messages()[0].text, u"辞書が変更されています。更新しますか？");
  EXPECT_EQ(app.Messages()[0].caption, u"更新の確認");
  EXPECT_EQ(app.Messages()[0].icon, ui::Icon::kQuestion);
  EXPECT_EQ(Shown().back(), u"辞書を更新しました。");
  // Both 図鑑 from this window and 本棚 from the other terminal are there, so the close must merge
  // with the file as it is now and not write back what was read at the start.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\delkotoba_zisyo.txt"),
            Cp932Lines({u"*ゴミ", u"あい,あいう", u"図鑑", u"本棚"}));
  // The fixture never makes this file, so the close has to create it for its first word.
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\kanatango_zisyo.txt"), Cp932Lines({u"あさがお"}));
  EXPECT_FALSE(drive.Exists(u"D:\\BXGYO\\HAITA41\\delkotoba_zisyo_H.txt")) << "the lock is released";
}

TEST_F(FullTextFlow, NoAtTheCloseLeavesTheFilesAndStillCloses) {
  TMainForm& form = Start();
  Type(form, form.Ekeyword, u"星の図鑑");
  Select(form.LBkeylist, u"図鑑");
  ASSERT_TRUE(form.Bkeydel.UserClick());
  ASSERT_TRUE(form.Bkeyeditkioku.UserClick());
  // Read after the word was kept in memory, so the comparison covers exactly what the close does.
  const std::string before = drive.ReadBytes(u"D:\\BXGYO\\BXI\\delkotoba_zisyo.txt");
  ui::Headless(app)->QueueAnswer(ui::Answer::kNo);
  app.ClearMessages();
  form.Close();
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"辞書が変更されています。更新しますか？"}));
  EXPECT_EQ(drive.ReadBytes(u"D:\\BXGYO\\BXI\\delkotoba_zisyo.txt"), before);
  // No refuses the saving, not the close.
  EXPECT_TRUE(form.Skeleton().Closed());
}

TEST_F(FullTextFlow, TheSynonymTreeIsOfferedAtTheFirstActivationOnly) {
  // No tree and no source: the build fails and the synonym options go.
  ui::Headless(app)->QueueAnswer(ui::Answer::kYes);
  TMainForm& form = Start(false);
  EXPECT_EQ(app.Messages().at(0).text, u"類語辞書が作成されていません。作成しますか？");
  EXPECT_EQ(app.Messages().at(0).caption, u"類語辞書作成の確認");
  EXPECT_EQ(Shown().back(), u"類語辞書ファイルが見つかりません！");
  // Both search modes lose the option, and with it the menu item that mirrors each box; otherwise
  // the menu could still switch on a search that has no tree.
  for (int mode : {kIndexMode, kFullTextMode}) {
    EXPECT_FALSE(form.Box(kKeySynonym, mode).Checked());
    EXPECT_FALSE(form.Box(kKeySynonym, mode).Enabled());
    EXPECT_FALSE(form.Mirror(kKeySynonym, mode)->Enabled());
  }
  app.ClearMessages();
  // Coming back to the window activates it again while the tree is still missing, so only the
  // memory of the first question keeps it quiet.
  app.UserReturns();
  EXPECT_TRUE(Shown().empty()) << "a later activation asks nothing";
}

TEST_F(FullTextFlow, TheBuiltTreeIsReportedAndLogged) {
  // The source line has three words after its leading number, which is the 3 in the closing
  // message and in the log record.
  drive.WriteBytes(u"D:\\BX41\\ruigo_zisyo.txt", Cp932Lines({u"1,辞典,字引,辞書"}));
  ui::Headless(app)->QueueAnswer(ui::Answer::kYes);
  TMainForm& form = Start(false);
  EXPECT_EQ(Shown().back(), u"終了しました。\n3 件処理しました。");
  EXPECT_TRUE(form.Box(kKeySynonym, kIndexMode).Enabled());
  EXPECT_TRUE(drive.Exists(u"D:\\BXRUIGO\\71\\414"));
  const std::u16string log = text::FromCp932(drive.ReadBytes(u"D:" + form.Skeleton().Services().log.LogFilePath()));
  EXPECT_NE(log.find(u"007,068,類語追加,3"), std::u16string::npos) << text::ToUtf8(log);
}

TEST_F(FullTextFlow, GesturesResizeAndSwitchTheMode) {
  TMainForm& form = Start();
  const int w0 = form.Width(), h0 = form.Height();
  // Odd sizes make the truncation visible: 1001 times 1.2 is 1201.2 and gives 1201, and 701 gives
  // 841. The window grows around its centre, so the left edge moves by half of 200, from 100 to 0,
  // and the top by half of 140, from 50 to -20. The top is not held at the screen edge.
  form.SetBounds(100, 50, 1001, 701);
  ASSERT_TRUE(form.UserGesture(ui::kGestureSemiCircleRight));
  EXPECT_EQ(form.Width(), 1201);
  EXPECT_EQ(form.Height(), 841);
  EXPECT_EQ(form.Left(), 0);
  EXPECT_EQ(form.Top(), -20);
  // More shrinking than is needed to undo the growth, so the width and height must stop at the
  // size the window had when it was created.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(form.UserGesture(ui::kGestureSemiCircleLeft));
  EXPECT_EQ(form.Width(), w0);
  EXPECT_EQ(form.Height(), h0);

  ASSERT_TRUE(form.RBindex.Checked());
  ASSERT_TRUE(form.UserGesture(ui::kGestureLeft));
  EXPECT_TRUE(form.RBzenbun.Checked());
  ASSERT_TRUE(form.UserGesture(ui::kGestureRight));
  EXPECT_TRUE(form.RBindex.Checked());
}

TEST_F(FullTextFlow, ManualsAndTemplatesOpenFromTheirPlaces) {
  std::vector<std::u16string> opened;
  shell::SetOpenObserver([&](std::u16string_view target, std::u16string_view) { opened.emplace_back(target); });
  drive.WriteBytes(u"C:\\BX41LENV\\bxtanmatu.txt", Cp932Lines({u"1,3", u"9,1"}));
  // Replaces the settings the fixture wrote, which is possible only before Start() reads them.
  drive.WriteBytes(u"D:\\BXGYO\\BXI\\bxsysenv41.txt", Cp932Lines({u"3,1,1", u"7,1", u"9,1", u"10,1"}));
  TMainForm& form = Start();
  ASSERT_TRUE(form.Nmanual->UserClick());
  ASSERT_TRUE(form.N27->UserClick());
  // The observer holds a reference to the local vector, so it is taken away before that goes out
  // of scope.
  shell::SetOpenObserver({});
  ASSERT_EQ(opened.size(), 2u);
  // The manual is opened from a path on the drive without a drive letter, the template from the
  // web server.
  EXPECT_EQ(opened[0], u"\\BX41\\マニュアル\\BibriumV41・書誌検索.pdf");
  EXPECT_EQ(opened[1], runtime::WebServerBase() + u"/UpdateMenu/bx4fpsyosiken.ods");
  EXPECT_EQ(form.Nmanual->Caption().substr(0, 1), u"*");
}

TEST_F(FullTextFlow, ARebuildThatCannotStartRegistersAndRecordsTheStartAgain) {
  TMainForm& form = Start();
  app.ClearMessages();
  ASSERT_TRUE(form.N10->UserClick());  // no bx41mkindex in the program folder
  EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"｛インデックス｝メニューを起動できませんでした！"}));
  EXPECT_FALSE(form.Skeleton().Closed());
  const std::u16string registry = text::FromCp932(drive.ReadBytes(u"D:\\BXGYO\\KIDOU41\\kidoumenu0.txt"));
  // The entry goes at the close that comes before the start, so finding it here means that it was
  // registered again after the failure.
  EXPECT_NE(registry.find(u"23,書誌検索"), std::u16string::npos) << text::ToUtf8(registry);
  const std::u16string log = text::FromCp932(drive.ReadBytes(u"D:" + form.Skeleton().Services().log.LogFilePath()));
  const size_t closed = log.find(u"118,003,メニュー終了"), called = log.find(u"119,004,Bibriumメニューコール");
  ASSERT_NE(closed, std::u16string::npos);
  ASSERT_NE(called, std::u16string::npos);
  EXPECT_LT(closed, called);
  // The search begins at the call record, because the program's first start has already written
  // the same kind of record earlier in the log.
  EXPECT_NE(log.find(u"106,002,メニュー起動", called), std::u16string::npos);
}

TEST_F(FullTextFlow, AReadOnlyTerminalRefusesTheWritingCommands) {
  // Written before Start(), so the terminal is read-only from the beginning.
  drive.WriteBytes(u"C:\\BX41LENV\\readonly.txt", "1\r\n");
  TMainForm& form = Start();
  for (ui::MenuItem* item : {form.N10, form.N46, form.N27, form.Ndownload}) {
    // Cleared for each command, so every one of the four has to give exactly this one message
    // itself.
    app.ClearMessages();
    ASSERT_TRUE(item->UserClick());
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{
                           u"Bibriumデータドライブが書き込み禁止の為\nこの機能を実行することはできません！"}));
  }
  // N10 would otherwise close the search before starting the rebuild, so the refusal has to come
  // before that close.
  EXPECT_FALSE(form.Skeleton().Closed());
}

}  // namespace
}  // namespace search::skensaku
