// The message board's files: the names of messages, replies and borrow
// requests with their marks, senders and recipients; their contents; the
// school's receive and send boxes; the inboxes on the group's FTP server or
// shared drive; the group's school list and region server list; the
// receive interval file and the borrow-registration file KARIUKE.txt.
// Knows no window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/fs/files.h"
#include "platform/text/date_time.h"
#include "platform/text/string_list.h"
#include "runtime/services/program_services.h"
#include "settings/files/web_sharing_settings.h"

namespace loans {

inline constexpr std::u16string_view kMessageFolder = u"\\BXGYO\\Message";
inline constexpr std::u16string_view kReceiveBox = u"\\BXGYO\\Message\\RECVbox";
inline constexpr std::u16string_view kSendBox = u"\\BXGYO\\Message\\SENDbox";
// On the terminal's own C: drive, never a folder every user shares.
inline constexpr std::u16string_view kTransferFolder = u"C:\\BX41TMP";
inline constexpr std::u16string_view kUploadStaging = u"C:\\BX41TMP\\up_msgkari.txt";
inline constexpr std::u16string_view kSchoolListTemp = u"C:\\BX41TMP\\user.txt";
inline constexpr std::u16string_view kServerListTemp = u"C:\\BX41TMP\\svlist.txt";
inline constexpr std::u16string_view kReceiveIntervalPath = u"\\BXGYO\\BXI\\msg_timer.txt";
inline constexpr std::u16string_view kBorrowFolder = u"\\BXDAT\\相互41";
inline constexpr std::u16string_view kBorrowFile = u"\\BXDAT\\相互41\\KARIUKE.txt";

inline constexpr std::u16string_view kUnknownSchool = u"不明（ユーザー一覧に不在）";
inline constexpr std::u16string_view kReadMark = u"既読/";
inline constexpr std::u16string_view kReplyMark = u"返信/";
inline constexpr std::u16string_view kRequestMark = u"借受/";

// ---- Names ----

// yymmddhhmmss of a local time, and of the process clock's now.
std::u16string MessageStampOf(const text::DateTime& t);
std::u16string MessageStamp();

// The value of a school number written in digits only, 1 to 999; 0 for
// anything else ("1000", "x", "").
int SchoolNumberValue(std::u16string_view text);
// The number as three digits ("45", "045", "0045" give "045"); empty when
// it has no value.
std::u16string SchoolNumberText(std::u16string_view text);

// Own number + stamp + "M.txt" (the inbox name); the send-box copy is the
// recipient's number + stamp + "M.txt". Reply: "A.txt"; request: "msg" +
// stamp + "Q.txt".
std::u16string MessageName(std::u16string_view school, std::u16string_view stamp);
std::u16string ReplyName(std::u16string_view school, std::u16string_view stamp);
std::u16string RequestName(std::u16string_view school, std::u16string_view stamp);

// The marks of a name in list order: "既読/" for ".tx_", "返信/" for
// "A.tx", "借受/" for "Q.tx"; each tested on its own, the extension's
// letters in any case (".TX_", "A.TXT").
std::u16string MessageMarks(std::u16string_view name);
bool IsBorrowRequest(std::u16string_view name);
// The name ending in ".txt" (any case) with that last "t" as "_"; the name
// itself when it does not end so (read already, or no message).
std::u16string ReadFormOf(std::u16string_view name);
// ".tx_" at the end (any case) back to ".txt": the name the server knew.
std::u16string ServerFormOf(std::u16string_view name);
// The sender of an inbox or receive-box name, the recipient of a send-box
// name: its first three characters.
std::u16string SchoolOfName(std::u16string_view name);
// An inbox entry a peer named that the board takes: a plain name without
// control characters ending in ".txt" (ASCII case ignored).
bool IsPeerMessageName(std::u16string_view name);
// The name with "_<n>" before its kind letter (the last character before
// the extension), so sender and marks stay: "045…M.txt", 2 -> "045…_2M.txt".
// Where that would change the sender (the first three characters), the
// extension or a mark ("…M.txt.txt", "00A.txt"), the number goes before
// the extension or further left, and for a name too short for any place
// after the whole name with the extension again ("00A.txt_2.txt").
std::u16string NumberedName(std::u16string_view name, int n);

// Renames the file to its read form; false when the rename failed (the
// file stays unread) or the path holds no ".txt".
bool MarkMessageRead(std::u16string_view path);

// ---- Contents ----

// UTF-16LE after the bytes FF FE, CP932 without them.
std::u16string DecodeMessage(std::string_view bytes);
// UTF-16LE with the byte-order mark, CR LF after every line.
std::string EncodeMessage(std::u16string_view text);

// ---- The group's lists ----

struct SchoolLine {
  std::u16string number;  // as written
  int value = 0;          // 1..999, or 0
  std::u16string name, regionCode, regionName;
  size_t fields = 0;
};
std::vector<SchoolLine> ParseSchoolList(const text::StringList& lines);
// The shared drive's list: every line whose first field has a value
// rewritten as three digits, name, region code and region name.
void RewriteDriveSchoolList(text::StringList& lines);

// The school names by number value, built once per listing.
class SchoolDirectory {
 public:
  explicit SchoolDirectory(const std::vector<SchoolLine>& schools);
  // The name of the first line of that value; kUnknownSchool for a name
  // whose first three characters have none.
  std::u16string_view NameOf(std::u16string_view numberText) const;

 private:
  std::vector<std::u16string> names_;  // by value; empty: none
  std::vector<bool> known_;
};

// A region server line of six fields, its server a plain host and its base
// folder free of "..", "\" and control characters; the password clear.
struct RegionServer {
  int regionCode = 0;
  std::u16string server, baseFolder, user, password, port;
};
std::vector<RegionServer> ParseRegionServers(const text::StringList& lines);
// Whether a region line's base folder may be used.
bool IsSafeBaseFolder(std::u16string_view folder);

// One row of the group grid, the server data beside it (never in a cell).
struct GroupRow {
  std::u16string number;  // three digits
  std::u16string name, regionCode, regionName;
  bool hasServer = false;
  RegionServer server;
};
inline constexpr int kGroupRows = 100;
// Each school line of exactly four fields whose number has a value, in
// order (at most 100), with the first server line of its region code.
std::vector<GroupRow> BuildGroupRows(const std::vector<SchoolLine>& schools,
                                     const std::vector<RegionServer>& servers);

// ---- Server folders ----

// FTP: "[base/]Message/<school>" (the own base folder is key 15 as the
// settings read it; a recipient's is its region line's field 2).
std::u16string FtpInboxFolder(std::u16string_view baseFolder, std::u16string_view school);
// Shared drive: "<d>:\Message\<school>".
std::u16string DriveInboxFolder(std::u16string_view drive, std::u16string_view school);
// "<d>:\env\user.txt".
std::u16string DriveSchoolListPath(std::u16string_view drive);

// ---- Boxes ----

// \BXGYO\Message and the box below it, created when missing (each new
// folder synced into its parent); false when the box is not a folder
// afterwards.
bool EnsureBox(std::u16string_view box);
// A message of a box whole: the boxes lie on the shared drive, so only a
// regular file of its own (no link, pipe or device) within
// fs::kMessageFileLimit is read. fs codes.
int ReadBoxMessage(std::u16string_view path, std::string& bytes);
// The file names of a box, in text order.
std::vector<std::u16string> BoxEntries(std::u16string_view box);
// "既読/借受/(東小学校から)045…Q.tx_" and "(西中学校へ)123…M.txt".
std::u16string ReceivedLine(std::u16string_view name, std::u16string_view schoolName);
std::u16string SentLine(std::u16string_view name, std::u16string_view schoolName);

// A box's lines with the names they were made from: received lines (in
// text order when `sorted`) or sent lines, every sender or recipient named
// by `directory`.
struct ListedLine {
  std::u16string line, name;
};
std::vector<ListedLine> ReceiveBoxLines(const SchoolDirectory& directory, bool sorted);
std::vector<ListedLine> SendBoxLines(const SchoolDirectory& directory);

// Places received bytes into the receive box under `name`, never over a
// message kept there: the same bytes under the name (".txt" or ".tx_") or
// under a numbered form of it count as there already; other bytes take the
// first free numbered name. kPlaced, kAlreadyThere, or kPlaceFailed.
// At most kPlaceTries names are tried: a box where that many are blocked
// gives kPlaceFailed, and the message stays where it came from.
enum class Placement { kPlaced, kAlreadyThere, kPlaceFailed };
inline constexpr int kPlaceTries = 1000;
// The names the receive box holds, listed once for a whole receive and
// kept up to date by the placings it is given to, so that placing one
// message costs no scan of the box however many it holds. A name another
// terminal places meanwhile is still found by the exclusive creation.
class ReceiveBoxNames {
 public:
  ReceiveBoxNames();  // lists kReceiveBox
  bool Holds(std::u16string_view name) const;  // regardless of case
  void Add(std::u16string_view name);
  // A new file of a name Holds does not know, as fs::CreateExclusive
  // creates it, without a scan of the box (fs::FolderRun::CreateNew).
  int Create(std::u16string_view name, std::string_view bytes);

 private:
  std::unordered_set<std::u16string> folded_;
  fs::FolderRun box_;
  bool boxOpen_ = false;
};
// `names`: the receive's listing of the box; null lists the box for this call.
Placement PlaceReceived(std::u16string_view name, std::string_view bytes, std::u16string* placed = nullptr,
                        ReceiveBoxNames* names = nullptr);

// ---- Receive interval ----

inline constexpr int kDefaultIntervalIndex = 1;
int IntervalMs(int index);
std::u16string_view IntervalItem(int index);  // "５分" … "３０分"
inline constexpr int kIntervalCount = 4;
// The index msg_timer.txt chooses: its first line being one digit 0..3,
// else 1 (ten minutes).
int LoadReceiveIntervalIndex();
// The index and CR LF, written whole; 0 or an fs code.
int SaveReceiveIntervalIndex(int index);

// ---- Borrow registration ----

// Up to 20 characters after the first memo line's label; empty without it.
std::u16string LabelValue(const text::StringList& memo, std::u16string_view label);
// The twelve fields after the entry number's place (field 0 left empty),
// each through the free-text rule.
std::vector<std::u16string> BorrowEntryFields(const text::StringList& memo, std::u16string_view senderLine,
                                              int ownRegionCode);
// The lock of KARIUKE.txt's rewrite. Not "kariuke": on a drive that
// ignores case that is the loan desk's lock of its own list.
inline constexpr std::u16string_view kBorrowLockName = u"msgkariuke";
// The largest entry number the number field holds (a 32-bit integer).
inline constexpr int64_t kLargestEntryNumber = 2147483647;
inline constexpr int kBorrowEntriesFull = -20;  // the next number lies past kLargestEntryNumber

// Appends the entry to KARIUKE.txt with the next number (largest field 0
// plus 1, or 1), the earlier lines kept, the file written whole in the
// form it was read in (CP932 when new). Read and written under
// kBorrowLockName from exclusive-control mode 1 of `program`.
// The entry number (1 or more) when the line was written; else nothing was
// written and the result is kBorrowEntriesFull, runtime::kLockNotObtained
// or a negative fs code.
int AppendBorrowEntry(runtime::ProgramServices& program, std::vector<std::u16string> fields);

}  // namespace loans
