/*
 * Builds a numbered two-level folder tree, on a drive or on an FTP server, and turns the outcome
 * into messages and a button state. Both builders go on after a failed folder and add a weight to
 * one error sum instead of stopping. The drive builder makes the whole tree in one call. The FTP
 * builder opens a session, makes one batch and closes it, so AfterFtpBatch hands back the counter
 * the next call needs.
 */
#include "settings/school/sharing_folders.h"

#include "platform/fs/files.h"
#include "platform/net/ftp.h"
#include "platform/proc/clock.h"
#include "platform/text/search.h"

namespace settings::school {
namespace {

// A folder made here and now: one that is there (or a file of its name)
// counts as not made.
bool MakeNew(const std::u16string& path) {
  if (fs::DirectoryExists(path) || fs::FileExists(path)) return false;
  return fs::CreateDirectories(path) == fs::kOk;
}

void Pause() { proc::TheClock().SleepMs(kFolderPauseMs); }

std::u16string ErrorMessage(int result) { return u"作成できなかった部分があります！ err=" + text::IntToText(result); }

}  // namespace

// Adding 100 keeps the leading zero: 7 becomes "107" and then "07". It holds for 0 to 99; 100
// would give "00" again.
std::u16string TwoDigits(int n) { return text::IntToText(100 + n).substr(1); }

int CreateSharedFolders(std::u16string_view letter, const ShowFolder& show) {
  const std::u16string root = std::u16string(letter) + u":\\";
  int sum = 0;
  for (auto folder : {u"Message", u"env", u"KousinBin"}) (void)MakeNew(root + folder);
  if (!MakeNew(root + u"data")) sum = 1;
  for (int nn = 0; nn < 100; ++nn) {
    const std::u16string top = root + u"data\\" + TwoDigits(nn);
    if (!MakeNew(top)) {
      sum += 10;
      // The skipped subfolders add nothing, so a second run over a complete tree gives 1 + 100 *
      // 10 = 1001.
      continue;
    }
    for (int mm = 0; mm < 100; ++mm) {
      const std::u16string sub = top + u"\\" + TwoDigits(mm);
      if (show) show(sub);
      Pause();
      if (!MakeNew(sub)) sum += 1000;
    }
  }
  return sum;
}

int CreateFtpDataFolders(const SharingServerValues& server, int counter, const ShowFolder& show) {
  net::FtpSession session;
  if (ConnectSharingServer(server, session) != net::kOk) return kFtpConnectFailed;
  const std::u16string base = server.FtpBaseFolder.empty() ? u"" : server.FtpBaseFolder + u"/";
  int sum = 0;
  if (counter == 0) {
    // The base folder may be new as well; it is not part of the tree.
    if (!server.FtpBaseFolder.empty()) (void)session.CreateFolder(server.FtpBaseFolder);
    for (auto folder : {u"env", u"Message", u"KousinBin"}) (void)session.CreateFolder(base + folder);
    if (show) show(u"data");
    Pause();
    if (session.CreateFolder(base + u"data") != net::kOk) sum = 1;
  }
  // A counter of 95 covers 95 to 99; the second condition keeps names within two digits for other
  // starts.
  for (int nn = counter; nn < counter + kFoldersPerBatch && nn < 100; ++nn) {
    const std::u16string top = base + u"data/" + TwoDigits(nn);
    if (session.CreateFolder(top) != net::kOk) sum += 10;
    for (int mm = 0; mm < 100; ++mm) {
      const std::u16string sub = top + u"/" + TwoDigits(mm);
      if (show) show(sub);
      Pause();
      if (session.CreateFolder(sub) != net::kOk) sum += 1000;
    }
  }
  session.Close();
  return sum;
}

AfterRun AfterSharedRun(int result) {
  AfterRun r;
  r.messages.push_back(result != 0 ? ErrorMessage(result) : u"完了しました。");
  return r;
}

AfterRun AfterFtpBatch(int counter, int result) {
  AfterRun r;
  r.counter = counter + kFoldersPerBatch;
  if (result != 0) r.messages.push_back(ErrorMessage(result));
  // After the batch from 90 the counter is 95 and the button returns; after the one from 95 it is
  // 100 and the series ends, even if folders failed.
  if (r.counter > 95) {
    r.messages.push_back(u"終了しました。");
    r.buttonShown = false;
    return r;
  }
  if (result == 0) r.messages.push_back(u"50件 作成しました。");
  r.buttonShown = true;
  return r;
}

}  // namespace settings::school
