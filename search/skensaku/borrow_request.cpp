#include "search/skensaku/borrow_request.h"

#include "platform/fs/files.h"
#include "platform/net/ftp.h"
#include "platform/net/net_result.h"
#include "platform/text/c_number.h"
#include "platform/text/search.h"

namespace search::skensaku {

namespace {

bool ThreeDigits(std::u16string_view s) {
  if (s.size() != 3) return false;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

std::u16string Two(int v) { return text::ZeroPad(((v % 100) + 100) % 100, 2); }

// The inbox folder on the FTP server, each level made when missing (a
// folder already there is refused, which is no error).
std::u16string MakeInbox(net::FtpSession& session, const settings::SharingServerValues& server,
                         std::u16string_view school) {
  const std::u16string message = settings::SharingServerPath(server, u"Message");
  const std::u16string inbox = message + u"/" + std::u16string(school);
  session.CreateFolder(message);
  session.CreateFolder(inbox);
  return inbox;
}

int Upload(const SharingState& state, const BorrowTarget& target, const std::u16string& name,
           const std::string& bytes) {
  if (state.ftp) {
    net::FtpSession session;
    if (settings::ConnectSharingServer(state.connection, session) != net::kOk) return kServerUnreachable;
    const std::u16string inbox = MakeInbox(session, state.connection, target.school);
    const int rc = session.Put(kRequestStaging, inbox + u"/" + name);
    fs::DeleteFile(kRequestStaging);
    session.Close();
    return rc == net::kOk ? kRequestSent : kUploadFailed;
  }
  if (state.drive.size() != 1 || !fs::DrivePresent(state.drive + u":")) {
    fs::DeleteFile(kRequestStaging);
    return kServerUnreachable;
  }
  const std::u16string inbox = state.drive + u":\\Message\\" + target.school;
  fs::DeleteFile(kRequestStaging);
  if (fs::CreateDirectories(inbox) != fs::kOk) return kUploadFailed;
  // Two requests of one second to one school keep apart: never written over.
  return fs::CreateExclusive(inbox + u"\\" + name, bytes) == fs::kOk ? kRequestSent : kUploadFailed;
}

}  // namespace

bool BorrowPasswordAccepted(std::u16string_view stored, std::u16string_view typed) {
  return !stored.empty() && stored == typed;
}

SchoolChoice ChooseLendingSchool(SharingState& state, const HoldingRow& row, BorrowTarget& target) {
  if (row[0].empty()) return SchoolChoice::kNothing;
  if (row[0][0] == u'*') return SchoolChoice::kOwnCopy;
  if (row[3] != kLendableText) return SchoolChoice::kNotLendable;
  const int32_t s = text::ToIntC(row[5]);
  if (!ThreeDigits(row[0])) return SchoolChoice::kBadDestination;
  if (state.ftp) {
    if (s < 1 || s >= kServerRows || !state.servers[s].filled) return SchoolChoice::kBadDestination;
    const ServerRow& server = state.servers[s];
    state.connection.ftpServer = server.server;
    state.connection.ftpUser = server.user;
    state.connection.ftpPassword = server.password;
    state.connection.FtpBaseFolder = server.baseFolder;
  }
  target = {row[0], row[1], row[2], s};
  return SchoolChoice::kReady;
}

std::u16string_view ChoiceMessage(SchoolChoice choice) {
  switch (choice) {
    case SchoolChoice::kOwnCopy: return kOwnCopyMessage;
    case SchoolChoice::kNotLendable: return kNotLendableMessage;
    case SchoolChoice::kBadDestination: return kBadDestinationMessage;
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
  return Two(t.year) + Two(t.month) + Two(t.day) + Two(t.hour) + Two(t.minute) + Two(t.second);
}

std::u16string BorrowRequestName(std::u16string_view ownSchoolNumber, std::u16string_view stamp) {
  const int32_t own = text::ToIntC(ownSchoolNumber);
  if (own < 1 || own > 999) return {};
  return text::ZeroPad(own, 3) + u"msg" + std::u16string(stamp) + u"Q.txt";
}

SendResult SendBorrowRequest(const SharingState& state, const BorrowTarget& target,
                             std::u16string_view ownSchoolNumber, const text::StringList& lines,
                             const text::DateTime& now) {
  SendResult result;
  const std::u16string stamp = MessageStamp(now);
  result.name = BorrowRequestName(ownSchoolNumber, stamp);
  if (result.name.empty()) {
    result.code = kBadOwnSchool;
    return result;
  }
  if (!ThreeDigits(target.school)) {
    result.code = kBadDestination;
    return result;
  }
  const std::string bytes = lines.SaveToBytes(text::Encoding::kCp932);
  fs::CreateDirectories(kSharingTempFolder);
  if (fs::WriteFile(kRequestStaging, bytes) != fs::kOk || !fs::FileExists(kRequestStaging)) {
    result.code = kStagingFailed;
    return result;
  }
  result.code = Upload(state, target, result.name, bytes);
  if (result.code != kRequestSent) return result;
  const std::u16string copy =
      std::u16string(kSendBoxFolder) + u"\\" + target.school + u"msg" + stamp + u"Q.txt";
  result.copySaved = fs::CreateDirectories(kSendBoxFolder) == fs::kOk && fs::WriteFile(copy, bytes) == fs::kOk;
  return result;
}

std::vector<std::u16string_view> SendMessages(const SendResult& result) {
  switch (result.code) {
    case kRequestSent:
      if (result.copySaved) return {kRequestSentMessage};
      return {kRequestSentMessage, kCopyFailedMessage};
    case kBadOwnSchool: return {kBadOwnSchoolMessage};
    case kStagingFailed: return {kStagingFailedMessage};
    case kServerUnreachable: return {kNoServerMessage};
    case kBadDestination: return {kBadDestinationMessage};
    default: return {kUploadFailedMessage};
  }
}

}  // namespace search::skensaku
