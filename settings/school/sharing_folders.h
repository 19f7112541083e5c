// The folders the group's managing school creates once on the sharing
// server: "Message", "env", "KousinBin" and the holdings tree "data\NN\MM"
// (NN and MM 00..99). On a shared folder one run makes the whole tree; on
// FTP one press makes five top-level folders with their subfolders. Every
// second-level folder is announced through `show` and preceded by a pause of
// the process clock.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/files/web_sharing_settings.h"

namespace settings::school {

inline constexpr int kFolderPauseMs = 300;
inline constexpr int kFoldersPerBatch = 5;
inline constexpr int kFtpConnectFailed = -2;

using ShowFolder = std::function<void(std::u16string_view path)>;

// "00".."99".
std::u16string TwoDigits(int n);

// The tree on the drive `letter` ("Y"). The error sum: 1 when "data" could
// not be made, 10 per top-level folder (whose subfolders are then not
// tried), 1000 per second-level folder; a folder that is there already
// counts as failed.
int CreateSharedFolders(std::u16string_view letter, const ShowFolder& show);

// One batch on the FTP server, under the base folder: the top-level folders
// counter..counter+4 and all their subfolders (tried also when their
// top-level folder failed). The batch from 0 first makes "env", "Message",
// "KousinBin" and "data" (only "data" counts). The error sum as above, or
// kFtpConnectFailed.
int CreateFtpDataFolders(const SharingServerValues& server, int counter, const ShowFolder& show);

// What the button's handler shows after a run, and whether the button comes
// back with which counter.
struct AfterRun {
  std::vector<std::u16string> messages;
  bool buttonShown = false;
  int counter = 0;
};
AfterRun AfterSharedRun(int result);
// Batches go on while the counter is 95 or below; the batch from 95 ends
// the series with "終了しました。".
AfterRun AfterFtpBatch(int counter, int result);

}  // namespace settings::school
