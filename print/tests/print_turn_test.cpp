// A print's mark and the next print's data: the office lays out each print
// from its own data however soon the program writes the next print's data
// after the mark. The templates' own macros run on their open event, in a
// headless office (print/lay_out.py).
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/files.h"
#include "testkit/bytes.h"
#include "testkit/temp_drive.h"
#include "print/tests/print_test_files.h"

namespace print_turn {

namespace sfs = std::filesystem;

using print_tests::OnPath;

using print_tests::ReadText;

// Stands in for the program's next print: the moment a template's mark is
// made, the print data file gets another print's data, as a program that
// waits for the mark writes it.
class NextPrintAtTheMark {
 public:
  NextPrintAtTheMark(const sfs::path& folder, std::string mark, sfs::path data, std::string bytes)
      : mark_(std::move(mark)), data_(std::move(data)), bytes_(std::move(bytes)) {
    fd_ = inotify_init1(IN_CLOEXEC);
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
    thread_ = std::thread([this] { Watch(); });
  }
  ~NextPrintAtTheMark() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  int Written() const { return written_; }

 private:
  void Watch() {
    alignas(inotify_event) char events[4096];
    while (!stop_ && fd_ >= 0) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(fd_, events, sizeof events);
      for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        if (e->len > 0 && mark_ == e->name) {
          std::ofstream(data_, std::ios::binary | std::ios::trunc) << bytes_;
          ++written_;
        }
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
  }
  std::string mark_;
  sfs::path data_;
  std::string bytes_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> written_{0};
  std::thread thread_;
};

struct OpenedCase {
  const char* name;
  const char* tmpl;
  const char* dataFile;              // the template's data file in C:\BX4FPTMP
  std::vector<std::u16string> data;  // the print's own data
  const char* own;                   // a cell text of the print's own sheet
};

// A next print's data: a lent-items list, with titles none of the cases has.
const std::vector<std::u16string> kNextPrint = {u"3,0,", u"2023/12/09", u"1:次の学校",
                                                u"99,6000000099,次の印刷の本,913,014:川辺小学校,20231201,20231231,,"};
const std::vector<std::u16string> kNextCatalogue = {
    u"1,0,次の目録,価格は定価,2023/12/9", u"次の学校",
    u"番号,登録番号,原簿番号,タイトル,著者,出版者,出版年,分類番号,図書記号,サイズ,価格,費目,受入年月日,受入書店",
    u"009999,,次の印刷の本,,,,,,,,,,"};

// The mark comes once the macro has read all it reads: the next print's
// data, written the moment the mark is made, never reaches the sheet. With
// the mark before the reads, the sheet shows the next print's rows.
TEST(PrintMark, TheNextPrintsDataWrittenAtTheMarkNeverReachesTheSheet) {
  if (!OnPath("soffice")) GTEST_SKIP() << "soffice がありません: the templates' macros cannot run here";
  ASSERT_EQ(std::system("/usr/bin/python3 -I -c 'import uno' 2>/dev/null"), 0)
      << "python3-uno is missing (libreoffice-script-provider-python)";
  testkit::TempDrive drive;
  const sfs::path folder = drive.Host(u"C:\\BX4FPTMP");
  sfs::create_directories(folder);
  const sfs::path out = drive.Root() / "out";
  sfs::create_directories(out);
  const OpenedCase kCases[] = {
      {"voucher", "BX4fpsougo", "bx4fpsougodata.$$$",
       {u"0,1,", u"2023/12/01", u"20", u"6000000020", u"手作りおもちゃ", u"507", u"", u"108:港南小学校",
        u"1:桜台小学校", u"20240105", u"20231225", u"U001", u"1年1組 山田"},
       "受入番号\t20"},
      {"list", "BX4fpsougo", "bx4fpsougodata.$$$",
       {u"1,1,", u"1:桜台小学校", u"2023/12/01",
        u"3,20231201,1108000999,,海のいきもの,481,108:港南小学校,20240110,20231222"},
       "海のいきもの"},
      {"catalogue", "BX4fpmoku", "bx4fpmokudata.$$$",
       {u"1,1,図書費,価格は定価,2023/12/1", u"桜台小学校",
        u"番号,登録番号,原簿番号,タイトル,著者,出版者,出版年,分類番号,図書記号,サイズ,価格,費目,受入年月日,受入書店",
        u"002001,,星の地図,,,,,,,,,,"},
       "星の地図"},
  };
  std::ostringstream job;
  job << "{\"drives\": \"" << drive.MapFile().string() << "\", \"cases\": [";
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const OpenedCase& c = kCases[i];
    const sfs::path own = out / (std::string(c.name) + ".data");
    std::ofstream(own, std::ios::binary) << testkit::Cp932Lines(c.data);
    job << (i ? "," : "") << "{\"name\": \"" << c.name << "\", \"opened\": true, \"template\": \""
        << (sfs::path(BX41_BIN_DIR) / (std::string(c.tmpl) + ".ods")).string() << "\", \"put\": [\"" << own.string()
        << "\", \"" << (folder / c.dataFile).string() << "\"], \"mark\": \""
        << (folder / (std::string(c.tmpl) + ".opened")).string() << "\"}";
  }
  job << "]}";
  std::ofstream(out / "job.json") << job.str();
  // On a loaded machine the office now and then hands back a document it
  // has not made a spreadsheet of (lay_out.py fails on it): the whole run
  // is asked once more, its marks counted afresh.
  for (int attempt = 1;; ++attempt) {
    NextPrintAtTheMark loans(folder, "BX4fpsougo.opened", folder / "bx4fpsougodata.$$$",
                             testkit::Cp932Lines(kNextPrint));
    NextPrintAtTheMark catalogue(folder, "BX4fpmoku.opened", folder / "bx4fpmokudata.$$$",
                                 testkit::Cp932Lines(kNextCatalogue));
    const std::string cmd = "/usr/bin/python3 -I '" + std::string(BX41_SOURCE_DIR) + "/print/lay_out.py' '" +
                            (out / "job.json").string() + "' '" + out.string() + "' >/dev/null";
    const int rc = std::system(cmd.c_str());
    if (rc != 0 && attempt < 2) continue;
    ASSERT_EQ(rc, 0) << "print/lay_out.py failed";
    EXPECT_EQ(loans.Written(), 2) << "each loan print marked once";
    EXPECT_EQ(catalogue.Written(), 1);
    break;
  }
  for (const OpenedCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string cells = ReadText(out / (std::string(c.name) + ".cells"));
    EXPECT_NE(cells.find(c.own), std::string::npos) << cells;
    EXPECT_EQ(cells.find("次の"), std::string::npos) << "the next print's data on this sheet:\n" << cells;
  }
}

}  // namespace print_turn
