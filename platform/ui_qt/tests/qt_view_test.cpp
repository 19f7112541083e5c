// The sample program in the Qt view under the offscreen platform, driven by
// the same kind of script as the headless tests, with screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QSet>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testkit/child_program.h"

namespace {

namespace sfs = std::filesystem;

// Runs the built sample programs as child processes and judges them by what they leave behind:
// exit code, transcript lines and screenshots. A test writes a script into the fixture's
// directory, passes its path and the transcript's in environment variables, waits for the exit
// code and only then reads the files. The tests that compare views run one script through two
// programs, ui_qt_sample and ui_sample, with a transcript for each. The font test stands apart and
// starts Qt in the test's own process.
int StartQtSample(std::vector<std::string> env) {
  env.emplace_back("QT_QPA_PLATFORM=offscreen");
  return testkit::RunBuiltProgram("ui_qt_sample", env);
}

class QtViewTest : public ::testing::Test {
 protected:
  // The name holds only the process id, so tests of one process use the same path in turn; each
  // removes it at its end and the next starts with an empty directory.
  QtViewTest() : dir(sfs::temp_directory_path() / ("ui_qt_" + std::to_string(::getpid()))) {
    sfs::create_directories(dir);
  }
  ~QtViewTest() override {
    std::error_code ec;
    sfs::remove_all(dir, ec);
  }
  sfs::path dir;
};

TEST_F(QtViewTest, TheScriptDrivesRealWidgetsAndTakesScreenshots) {
  std::string shot = (dir / "main.png").string(), dialogShot = (dir / "dialog.png").string();
  // The order matters: Bopen brings up TSubDialog, the next lines work on it while it is open, and
  // Bok closes it before TMainForm is used again. The No answers the message that Bask raises. The
  // temporary stream closes with this statement, so the child finds the whole script.
  std::ofstream(dir / "script.txt") << "set TMainForm.Ename 山田太郎\n"
                                       "check TMainForm.CBflag 1\n"
                                       "select TMainForm.CBkind 1\n"
                                       "cell TMainForm.SGdata 1 1 吾輩は猫である\n"
                                       "screenshot TMainForm " << shot << "\n"
                                       "click TMainForm.Bopen\n"
                                       "set TSubDialog.Ename 夏目\n"
                                       "screenshot TSubDialog " << dialogShot << "\n"
                                       "click TSubDialog.Bok\n"
                                       "click TMainForm.Bask\n"
                                       "answer No\n"
                                       "click TMainForm.Bshow\n";
  int rc = StartQtSample({"BX41_UI=qt", "BX41_UI_SCRIPT=" + (dir / "script.txt").string(),
                          "BX41_UI_TRANSCRIPT=" + (dir / "t.jsonl").string()});
  EXPECT_EQ(rc, 0);
  // In a raw string the \n stays a backslash and an n, which is how JSON writes the line break.
  // The last message has no answer line in the script and is expected to come back as OK.
  const std::vector<std::string> want = {
      R"({"event":"modal","form":"TSubDialog","result":"OK"})",
      R"({"event":"message","caption":"保存の確認","text":"保存しますか？\n変更があります。","buttons":"YesNoCancel","icon":"question","answer":"No"})",
      R"({"event":"message","caption":"状態","text":"名前=山田太郎 記憶=1 種別=1 行=1 起動=2 時計=0 結果=1","buttons":"OK","icon":"information","answer":"OK"})",
      R"({"event":"exit","code":0})",
  };
  EXPECT_EQ(testkit::FileLines(dir / "t.jsonl"), want);

  QImage image(QString::fromStdString(shot));
  // A file that is missing or cannot be decoded gives a null image, and the pixel counts below
  // would mean nothing.
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 640 - 16);
  // A title bar of 30 pixels carries the caption in white; below it the
  // client area: many colours, and the green bold title drawn where it lies.
  constexpr int kTitle = 30;
  QSet<QRgb> colours;
  int green = 0, captionInk = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y);
      colours.insert(p);
      // Near-white counts as well as pure white, so the softened edges of the letters are
      // included.
      if (y < kTitle && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) ++captionInk;
      // Looks at rows 30 to 89, left of column 420. A dark green such as (0,128,0) counts; black
      // fails on its green value and a grey such as (100,100,100) on its red and blue.
      if (y >= kTitle && y < kTitle + 60 && x < 420 && qGreen(p) > 80 && qRed(p) < 80 &&
          qBlue(p) < 80)
        ++green;
    }
  // An empty or evenly filled picture would have only a few colours. These are lower bounds, so
  // small differences in how text is drawn do not matter.
  EXPECT_GT(colours.size(), 20);
  EXPECT_GT(green, 100);
  EXPECT_GT(captionInk, 50);
  EXPECT_FALSE(QImage(QString::fromStdString(dialogShot)).isNull());
}

// One script means the same in both views: the Qt view types its keys into
// the widgets and clicks at their places, the headless view calls the model.
TEST_F(QtViewTest, OneScriptGivesTheSameStateAndTranscriptInBothViews) {
  std::ofstream(dir / "both.txt") << "set TMainForm.Mnote 一行目\n"
                                     "key TMainForm.Mnote Enter\n"
                                     "key TMainForm.Mnote b\n"
                                     "check TMainForm.CLBopts 1 1\n"
                                     "key TMainForm.SGdata Down\n"
                                     "cell TMainForm.SGdata 1 2 坊っちゃん\n"
                                     "select TMainForm.CBkind 2\n"
                                     "click TMainForm.Bdetail\n"
                                     "set TMainForm.Ename 夏目\n"
                                     "click TMainForm.Bshow\n"
                                     "select TMainForm.Nnothing 1\n";
  std::string script = "BX41_UI_SCRIPT=" + (dir / "both.txt").string();
  int qt = StartQtSample({"BX41_UI=qt", script, "BX41_UI_TRANSCRIPT=" + (dir / "qt.jsonl").string()});
  int headless = testkit::RunBuiltProgram(
      "ui_sample", {"BX41_UI=headless", script, "BX41_UI_TRANSCRIPT=" + (dir / "headless.jsonl").string()});
  EXPECT_EQ(qt, 0);
  EXPECT_EQ(headless, 0);
  // Traced from the script: Enter and b after 一行目 give 一行目//b//, with // for each line break;
  // checking item 1 of CLBopts gives 010; Down moves SGdata to row 2, where the cell line has put
  // 坊っちゃん. The unknown control adds an error line, yet the exit code stays 0.
  const std::vector<std::string> want = {
      R"({"event":"message","caption":"詳細","text":"メモ=一行目//b// 選択=010 行=2 セル=坊っちゃん 種別=2","buttons":"OK","icon":"information","answer":"OK"})",
      R"({"event":"message","caption":"状態","text":"名前=夏目 記憶=0 種別=2 行=2 起動=1 時計=0 結果=-1","buttons":"OK","icon":"information","answer":"OK"})",
      R"({"event":"error","text":"TMainForm.Nnothing: no such control"})",
      R"({"event":"exit","code":0})",
  };
  // Both files are held against want and not just against each other, so a mistake common to both
  // views still fails.
  EXPECT_EQ(testkit::FileLines(dir / "headless.jsonl"), want);
  EXPECT_EQ(testkit::FileLines(dir / "qt.jsonl"), want);
}

// What a person cannot reach is the same error in both views.
TEST_F(QtViewTest, AnActionAPersonCouldNotDoIsTheSameErrorInBothViews) {
  std::ofstream(dir / "hidden.txt") << "click TMainForm.Binner\n"
                                       "set TMainForm.Ename 夏目\n"
                                       "click TMainForm.Bshow\n";
  // UI_SAMPLE_HIDE_PANEL hides the panel that holds Binner.
  std::string script = "BX41_UI_SCRIPT=" + (dir / "hidden.txt").string();
  int qt = StartQtSample(
      {"BX41_UI=qt", "UI_SAMPLE_HIDE_PANEL=1", script, "BX41_UI_TRANSCRIPT=" + (dir / "qt.jsonl").string()});
  int headless = testkit::RunBuiltProgram("ui_sample", {"BX41_UI=headless", "UI_SAMPLE_HIDE_PANEL=1", script,
                                                        "BX41_UI_TRANSCRIPT=" + (dir / "headless.jsonl").string()});
  EXPECT_EQ(qt, 0);
  EXPECT_EQ(headless, 0);
  std::vector<std::string> lines = testkit::FileLines(dir / "headless.jsonl");
  // Calling front() on an empty vector is undefined, so the test must stop here if nothing was
  // written.
  ASSERT_FALSE(lines.empty());
  // The delimiter x is needed because the text itself contains a closing parenthesis followed by a
  // quote, which would end a plain raw string.
  EXPECT_EQ(lines.front(),
            R"x({"event":"error","text":"click TMainForm.Binner: refused (hidden, disabled or not that kind of control)"})x");
  EXPECT_EQ(testkit::FileLines(dir / "qt.jsonl"), lines);
}

TEST(QtFontTest, TheJapaneseUiFontIsInstalledAndHasTheGlyphs) {
  int argc = 1;
  char name[] = "qt_font_test";
  char* argv[] = {name, nullptr};
  // The final 0 keeps a platform already set in the environment. It has to come before
  // QGuiApplication, which reads the variable as it is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  // Asked for by name because QFont quietly substitutes another font when the family is missing.
  EXPECT_TRUE(QFontDatabase::families().contains("Noto Sans CJK JP"));
  QFontMetrics metrics(QFont("Noto Sans CJK JP", 9));
  // The cast prints a failing character as its code point in decimal, for example 12540 for ー.
  for (char32_t c : {U'蔵', U'書', U'ー', U'＊', U'キ'}) EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<int>(c);
}

}  // namespace
