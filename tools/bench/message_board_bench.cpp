// The message board's receive and receive-box listing.
//
// Receive: n inbox files on the local FTP server taken into the receive
// box by loans::ReceiveInto over one session (one listing, then per file a
// download, the exclusive placing and a delete), against the floor of the
// same session doing only the listing, the downloads and the deletes.
// Listing: a receive box of n files turned into its lines with the school
// directory, against the floor of reading the folder's names.
//
// Usage: bench_message_board [small large boxSmall boxLarge]
// (defaults 50 500 2000 20000; the smoke run passes 20 40 200 400).
// Prints the time per file of each and the ratios. At the default sizes it
// fails when a per-file cost at the larger count is more than twice that
// at the smaller, or the large listing takes 0.5 s or more; every run fails
// when a file was not taken or not listed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loans/messages/inbox_transport.h"
#include "loans/messages/message_files.h"
#include "platform/net/ftp.h"
#include "platform/text/string_list.h"
#include "testkit/local_server.h"
#include "testkit/temp_drive.h"

namespace {

namespace sfs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string Name(int i) {
  char name[40];
  std::snprintf(name, sizeof name, "%03d2411081%05dM.txt", 1 + i % 999, i % 100000);
  return name;
}

void FillInbox(const sfs::path& inbox, int n) {
  sfs::create_directories(inbox);
  for (int i = 0; i < n; ++i)
    std::ofstream(inbox / Name(i), std::ios::binary) << "\xFF\xFE" << std::string(200, 'a');
}

settings::SharingServerValues Server(const testkit::LocalFtpServer& server) {
  settings::SharingServerValues v;
  v.ftp = true;
  v.ftpServer = server.HostPort();
  v.ftpUser = u"bx41";
  v.ftpPassword = u"pw";
  return v;
}

// Seconds per file of the board's receive, and of the floor.
bool Receive(testkit::TempDrive& drive, const testkit::LocalFtpServer& server, const sfs::path& ftp, int n,
             double& board, double& floor) {
  const sfs::path inbox = ftp / "Message/123";
  sfs::remove_all(drive.Host(loans::kReceiveBox));
  FillInbox(inbox, n);
  loans::EnsureBox(loans::kReceiveBox);
  net::FtpSession session;
  auto t0 = Clock::now();
  if (session.Connect(server.HostPort(), u"bx41", u"pw") != net::kOk) return false;
  std::vector<net::FtpEntry> entries;
  session.List(u"Message/123", entries);
  for (const net::FtpEntry& e : entries) {
    session.Get(u"Message/123/" + e.name, u"C:\\floor.txt");
    session.DeleteFile(u"Message/123/" + e.name);
  }
  session.Close();
  auto t1 = Clock::now();
  floor = Seconds(t0, t1) / n;
  std::unique_ptr<loans::InboxTransport> transport = loans::FtpInbox(Server(server), u"Message/123");
  FillInbox(inbox, n);
  t0 = Clock::now();
  if (transport->Open() != 0) return false;
  const loans::ReceiveCount count = loans::ReceiveInto(*transport, true);
  transport->Close();
  t1 = Clock::now();
  if (count.placed != n) {
    std::fprintf(stderr, "placed %d of %d\n", count.placed, n);
    return false;
  }
  board = Seconds(t0, t1) / n;

  return true;
}

void List(testkit::TempDrive& drive, int n, double& board, double& floor, double& total) {
  const sfs::path box = drive.Host(loans::kReceiveBox);
  sfs::remove_all(box);
  sfs::create_directories(box);
  for (int i = 0; i < n; ++i) std::ofstream(box / Name(i)) << "x";
  text::StringList schools;
  for (int s = 1; s <= 999; ++s) schools.Add(std::u16string(u"") + char16_t(u'0' + s / 100) +
                                             char16_t(u'0' + s / 10 % 10) + char16_t(u'0' + s % 10) + u",学校,1,地区");
  auto t0 = Clock::now();
  const loans::SchoolDirectory directory(loans::ParseSchoolList(schools));
  const std::vector<loans::ListedLine> lines = loans::ReceiveBoxLines(directory, true);
  auto t1 = Clock::now();
  total = Seconds(t0, t1);
  board = total / n;
  size_t names = 0;
  t0 = Clock::now();
  for (const auto& e : sfs::directory_iterator(box)) names += e.path().filename().native().size() > 0;
  t1 = Clock::now();
  floor = Seconds(t0, t1) / n;
  if (lines.size() != static_cast<size_t>(n) || names != static_cast<size_t>(n)) total = -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 1 ? std::atoi(argv[1]) : 50;
  const int large = argc > 2 ? std::atoi(argv[2]) : 500;
  const int boxSmall = argc > 3 ? std::atoi(argv[3]) : 2000;
  const int boxLarge = argc > 4 ? std::atoi(argv[4]) : 20000;
  testkit::TempDrive drive;
  const sfs::path ftp = drive.Root() / "ftp";
  sfs::create_directories(ftp);
  testkit::LocalFtpServer server(ftp, "bx41", "pw");
  if (!server.Running()) {
    std::fprintf(stderr, "no FTP server: %s\n", server.Error().c_str());
    return 1;
  }
  double b1 = 0, f1 = 0, b2 = 0, f2 = 0;
  if (!Receive(drive, server, ftp, small, b1, f1) || !Receive(drive, server, ftp, large, b2, f2)) return 1;
  std::printf("receive %5d files: %.3f ms/file (floor %.3f ms/file, %.2fx)\n", small, b1 * 1e3, f1 * 1e3, b1 / f1);
  std::printf("receive %5d files: %.3f ms/file (floor %.3f ms/file, %.2fx)\n", large, b2 * 1e3, f2 * 1e3, b2 / f2);
  std::printf("receive per-file growth %d -> %d: %.2fx\n", small, large, b2 / b1);
  double l1 = 0, g1 = 0, t1 = 0, l2 = 0, g2 = 0, t2 = 0;
  List(drive, boxSmall, l1, g1, t1);
  List(drive, boxLarge, l2, g2, t2);
  std::printf("list %6d files: %.2f us/file (readdir %.2f us/file, %.1fx), %.3f s\n", boxSmall, l1 * 1e6, g1 * 1e6,
              l1 / g1, t1);
  std::printf("list %6d files: %.2f us/file (readdir %.2f us/file, %.1fx), %.3f s\n", boxLarge, l2 * 1e6, g2 * 1e6,
              l2 / g2, t2);
  std::printf("list per-file growth %d -> %d: %.2fx\n", boxSmall, boxLarge, l2 / l1);
  // The bounds hold for the measured sizes; a smoke run only checks that
  // every file was taken and listed.
  bool ok = t1 >= 0 && t2 >= 0;
  if (ok && large >= 500 && boxLarge >= 20000) ok = b2 <= 2 * b1 && l2 <= 2 * l1 && t2 < 0.5;
  if (!ok) std::printf("FAILED: a per-file cost more than doubled or the large listing took 0.5 s or more\n");
  return ok ? 0 : 1;
}
