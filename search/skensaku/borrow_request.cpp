/*
 * Sends a school's request to borrow a book into the lending school's inbox, over FTP or on a
 * shared drive. ChooseLendingSchool must run first: it checks the chosen holding, fills the target
 * and, for FTP, puts that school's server into state.connection, which the upload then uses.
 * SendBorrowRequest writes a staging file, lets Upload find a free name and deliver the request,
 * and last saves a copy in the send box. Request and copy share one time stamp, so a stamp is used
 * only when both names are free. The result code and the copy flag are turned into messages by
 * SendMessages.
 */
#include "search/skensaku/borrow_request.h"

#include "platform/fs/files.h"
#include "platform/net/ftp.h"
#include "platform/net/net_result.h"
#include "platform/text/c_number.h"
#include "platform/text/date_time.h"
#include "platform/text/search.h"

namespace search::skensaku {

namespace {

// Accepts the digits 0 to 9 only, not full-width ones, since the school number becomes a folder
// and part of a file name. "000" passes here, while the sender's own number must be 1 to 999.
bool ThreeDigits(std::u16string_view s) {
  if (s.size() != 3) return false;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// The added 100 keeps a negative value in range: -5 gives 95, and 2019 gives 19.
std::u16string LastTwoDigits(int v) { return text::ZeroPad(((v % 100) + 100) % 100, 2); }

// The inbox folder on the FTP server, each level made when missing (a
// folder already there is refused, which is no error).
std::u16string MakeInbox(net::FtpSession& session, const settings::SharingServerValues& server,
                         std::u16string_view school) {
  // The parent comes first, as the inbox is created inside it.
  const std::u16string message = settings::SharingServerPath(server, u"Message");
  const std::u16string inbox = message + u"/" + std::u16string(school);
  session.CreateFolder(message);
  session.CreateFolder(inbox);
  return inbox;
}

// How many seconds after the send's own a free name is looked for.
constexpr int kMostStamps = 60;

// Named after the receiving school, unlike the request, which bears the sender's number.
std::u16string SentCopy(std::u16string_view school, std::u16string_view stamp) {
  return std::u16string(kSendBoxFolder) + u"\\" + std::u16string(school) + u"msg" + std::u16string(stamp) +
         u"Q.txt";
}

// Compares without regard to the case of A to Z, so a listed "012MSG...q.TXT" also blocks the name
// "012msg...Q.txt".
bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The stamps from the send's second on, each the name of a request; the
// first that `free` takes is used, so two requests of one second (two
// terminals of one school) keep apart and the naming rule holds.
template <typename Free>
bool EachStamp(const text::DateTime& now, std::u16string_view own, Free free) {
  text::DateTime t = now;
  // Tries the send's own second and the 59 after it. False means that `free` refused them all.
  for (int i = 0; i < kMostStamps; ++i, t = text::NextSecond(t)) {
    const std::u16string stamp = MessageStamp(t);
    if (free(stamp, BorrowRequestName(own, stamp))) return true;
  }
  return false;
}

// The request into the school's inbox under a name no file has; `name`
// and `stamp` get what was used.
int Upload(const SharingState& state, const BorrowTarget& target, std::u16string_view own,
           const text::DateTime& now, const std::string& bytes, std::u16string& name, std::u16string& stamp) {
  if (state.ftp) {
    net::FtpSession session;
    if (settings::ConnectSharingServer(state.connection, session) != net::kOk) {
      // The staging file is removed on each way out of Upload, here as well as after the transfer
      // or before the drive is used.
      fs::DeleteFile(kRequestStaging);
      return kServerUnreachable;
    }
    const std::u16string inbox = MakeInbox(session, state.connection, target.school);
    // Uploaded under a temporary name, then renamed to a name the listing
    // just before shows free: a request of the same name is never replaced.
    const auto choose = [&](const std::vector<net::FtpEntry>& entries) {
      std::u16string chosen;
      // When no stamp is free `chosen` stays empty, and so does the name handed back.
      EachStamp(now, own, [&](const std::u16string& s, const std::u16string& n) {
        for (const net::FtpEntry& e : entries)
          if (SameName(e.name, n)) return false;
        // A send box copy with this stamp would make the later exclusive creation of the copy
        // fail, so the stamp is skipped even if the inbox has room.
        if (fs::FileExists(SentCopy(target.school, s))) return false;
        stamp = s;
        chosen = n;
        return true;
      });
      return chosen;
    };
    const int rc = session.PutNew(kRequestStaging, inbox, choose, name);
    fs::DeleteFile(kRequestStaging);
    session.Close();
    return rc == net::kOk ? kRequestSent : kUploadFailed;
  }
  // The drive way writes `bytes` directly and has no use for the staging file.
  fs::DeleteFile(kRequestStaging);
  // The drive is a single letter without its colon; an empty setting counts as no server.
  if (state.drive.size() != 1 || !fs::DrivePresent(state.drive + u":")) return kServerUnreachable;
  const std::u16string inbox = state.drive + u":\\Message\\" + target.school;
  if (fs::CreateDirectories(inbox) != fs::kOk) return kUploadFailed;
  int rc = kUploadFailed;
  EachStamp(now, own, [&](const std::u16string& s, const std::u16string& n) {
    if (fs::FileExists(SentCopy(target.school, s))) return false;
    // Exclusive creation: a request already there is never written over.
    const int created = fs::CreateExclusive(inbox + u"\\" + n, bytes);
    // Only a name already taken moves on to the next second. Any other error ends the search with
    // `rc` still at kUploadFailed, as another name would not help.
    if (created == fs::kExists) return false;
    if (created == fs::kOk) {
      rc = kRequestSent;
      name = n;
      stamp = s;
    }
    return true;
  });
  return rc;
}

}  // namespace

bool BorrowPasswordAccepted(std::u16string_view stored, std::u16string_view typed) {
  // With no password stored nothing is accepted, not even an empty entry.
  return !stored.empty() && stored == typed;
}

SchoolChoice ChooseLendingSchool(SharingState& state, const HoldingRow& row, BorrowTarget& target) {
  // Must come first, since the next line reads the first character.
  if (row[0].empty()) return SchoolChoice::kNothing;
  if (row[0][0] == u'*') return SchoolChoice::kOwnCopy;
  if (row[3] != kLendableText) return SchoolChoice::kNotLendable;
  const int32_t s = text::ToIntC(row[5]);
  if (!ThreeDigits(row[0])) return SchoolChoice::kBadDestination;
  if (state.ftp) {
    // The row number is checked before it indexes the server table, and only for FTP; a shared
    // drive needs no server row.
    if (s < 1 || s >= kServerRows || !state.servers[s].filled) return SchoolChoice::kBadDestination;
    const ServerRow& server = state.servers[s];
    state.connection.ftpServer = server.server;
    state.connection.ftpUser = server.user;
    state.connection.ftpPassword = server.password;
    state.connection.FtpBaseFolder = server.baseFolder;
  }
  // `target` is written only when the answer is kReady; after a refusal it still holds the earlier
  // choice.
  target = {row[0], row[1], row[2], s};
  return SchoolChoice::kReady;
}

std::u16string_view ChoiceMessage(SchoolChoice choice) {
  switch (choice) {
    case SchoolChoice::kOwnCopy: return kOwnCopyMessage;
    case SchoolChoice::kNotLendable: return kNotLendableMessage;
    case SchoolChoice::kBadDestination: return kBadDestinationMessage;
    // kNothing and kReady have no message, so the caller gets an empty text.
    default: return {};
  }
}

std::vector<std::u16string> BorrowRequestLines(std::u16string_view ownName, std::u16string_view schoolName,
                                               std::u16string_view title, std::u16string_view registrationNumber,
                                               std::u16string_view today) {
  return {std::u16string(ownName) + u" から " + std::u16string(schoolName) + u"様への借受依頼です。",
          u"   対象資料：" + std::u16string(title), u"   登録番号：" + std::u16string(registrationNumber),
          u"   依頼日　：" + std::u16string(today)};
}

std::u16string MessageStamp(const text::DateTime& t) {
  // 2019/08/11 09:05:07 gives "190811090507".
  return LastTwoDigits(t.year) + LastTwoDigits(t.month) + LastTwoDigits(t.day) + LastTwoDigits(t.hour) +
         LastTwoDigits(t.minute) + LastTwoDigits(t.second);
}

std::u16string BorrowRequestName(std::u16string_view ownSchoolNumber, std::u16string_view stamp) {
  const int32_t own = text::ToIntC(ownSchoolNumber);
  // An empty name is the sign of a bad own number. Number 12 with the stamp above gives
  // "012msg190811090507Q.txt".
  if (own < 1 || own > 999) return {};
  return text::ZeroPad(own, 3) + u"msg" + std::u16string(stamp) + u"Q.txt";
}

SendResult SendBorrowRequest(const SharingState& state, const BorrowTarget& target,
                             std::u16string_view ownSchoolNumber, const text::StringList& lines,
                             const text::DateTime& now) {
  SendResult result;
  // Only the own number is tested here, before any file is touched. The name itself may change, as
  // Upload can move to a later second.
  if (BorrowRequestName(ownSchoolNumber, MessageStamp(now)).empty()) {
    result.code = kBadOwnSchool;
    return result;
  }
  if (!ThreeDigits(target.school)) {
    result.code = kBadDestination;
    return result;
  }
  const std::string bytes = lines.SaveToBytes(text::Encoding::kCp932);
  fs::CreateDirectories(kSharingTempFolder);
  // Written for both ways of sending, so a failure here stops a drive send too.
  if (fs::WriteFile(kRequestStaging, bytes) != fs::kOk || !fs::FileExists(kRequestStaging)) {
    result.code = kStagingFailed;
    return result;
  }
  std::u16string stamp;
  result.code = Upload(state, target, ownSchoolNumber, now, bytes, result.name, stamp);
  // No copy is kept of a request that did not arrive.
  if (result.code != kRequestSent) return result;
  // The copy takes the request's stamp and is never written over another.
  result.copySaved = fs::CreateDirectories(kSendBoxFolder) == fs::kOk &&
                     fs::CreateExclusive(SentCopy(target.school, stamp), bytes) == fs::kOk;
  return result;
}

std::vector<std::u16string_view> SendMessages(const SendResult& result) {
  switch (result.code) {
    case kRequestSent:
      if (result.copySaved) return {kRequestSentMessage};
      // A failed copy does not undo the sending: the user is told of the success first, then of
      // the missing copy.
      return {kRequestSentMessage, kCopyFailedMessage};
    case kBadOwnSchool: return {kBadOwnSchoolMessage};
    case kStagingFailed: return {kStagingFailedMessage};
    case kServerUnreachable: return {kNoServerMessage};
    case kBadDestination: return {kBadDestinationMessage};
    default: return {kUploadFailedMessage};
  }
}

}  // namespace search::skensaku
