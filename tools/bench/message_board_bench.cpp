// The message board's receive and receive-box listing.
//
// Receive over FTP: n inbox files on the local FTP server taken into the
// receive box by loans::ReceiveInto over one session (one listing, then per
// file a download, the exclusive placing and a delete), against the floor
// of the same session doing the listing, the downloads and the deletes,
// and the plain loop placing each file (write, fsync, rename).
// Receive on the shared drive: n inbox files of "S:\Message\123" taken by
// ReceiveInto, against the plain loop that reads each, writes it beside
// its place in the box, syncs it, renames it there and removes the inbox
// file: the same files and system calls with nothing else.
// Listing: a receive box of n files turned into its lines with the school
// directory, against the floor of reading the folder's names.
//
// Usage: bench_message_board [small large boxSmall boxLarge]
// (defaults 1000 3000 2000 20000; the smoke run passes 20 60 200 400).
// Prints the time of each, the ratios large/small and to the floor. At the
// default sizes it fails when a receive of `large` takes more than 1.1
// times large/small (3.3x at 1,000/3,000) that of `small`, or of the
// floor's own growth where the drive's is more, a listing's per-file cost more than
// doubles, or the large listing takes 0.5 s or more; every run fails when a
// file was not taken or not listed.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/text/unicode.h"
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

// The plain placing of one received file: read it, write it beside its
// place, sync, rename it there, and (from the drive) remove the original.
void PlainPlace(const sfs::path& from, const sfs::path& to, bool removeFrom) {
  std::string bytes;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  char buffer[8192];
  for (ssize_t got; (got = ::read(in, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(got));
  ::close(in);
  const sfs::path temp = to.string() + ".tmp";
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return;
  const bool written = ::write(out, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  const bool synced = ::fsync(out) == 0;
  ::close(out);
  if (written && synced) ::rename(temp.c_str(), to.c_str());
  if (removeFrom) ::unlink(from.c_str());
}

// Seconds of the board's receive, and of the floor.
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
  const sfs::path box = drive.Host(loans::kReceiveBox);
  for (const net::FtpEntry& e : entries) {
    session.Get(u"Message/123/" + e.name, u"C:\\floor.txt");
    PlainPlace(drive.Host(u"C:\\floor.txt"), box / ("f" + text::ToUtf8(e.name)), false);
    session.DeleteFile(u"Message/123/" + e.name);
  }
  session.Close();
  auto t1 = Clock::now();
  floor = Seconds(t0, t1);
  sfs::remove_all(box);
  loans::EnsureBox(loans::kReceiveBox);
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
  board = Seconds(t0, t1);
  return true;
}

// Seconds of the board's receive from the shared drive's inbox, and of the
// plain loop over the same files.
bool ReceiveFromDrive(testkit::TempDrive& drive, const sfs::path& shared, int n, double& board, double& floor) {
  const sfs::path inbox = shared / "Message/123";
  const sfs::path box = drive.Host(loans::kReceiveBox);
  sfs::remove_all(box);
  loans::EnsureBox(loans::kReceiveBox);
  FillInbox(inbox, n);
  auto t0 = Clock::now();
  std::vector<sfs::path> files;
  for (const auto& e : sfs::directory_iterator(inbox)) files.push_back(e.path());
  for (const sfs::path& f : files) PlainPlace(f, box / f.filename(), true);
  auto t1 = Clock::now();
  floor = Seconds(t0, t1);
  sfs::remove_all(box);
  loans::EnsureBox(loans::kReceiveBox);
  FillInbox(inbox, n);
  std::unique_ptr<loans::InboxTransport> transport = loans::DriveInbox(u"S", u"123");
  t0 = Clock::now();
  if (transport->Open() != 0) return false;
  const loans::ReceiveCount count = loans::ReceiveInto(*transport, true);
  transport->Close();
  t1 = Clock::now();
  if (count.placed != n) {
    std::fprintf(stderr, "drive: placed %d of %d\n", count.placed, n);
    return false;
  }
  board = Seconds(t0, t1);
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
  const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int large = argc > 2 ? std::atoi(argv[2]) : 3000;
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
  const sfs::path shared = drive.AddDrive(u"S:");
  double b1 = 0, f1 = 0, b2 = 0, f2 = 0, d1 = 0, p1 = 0, d2 = 0, p2 = 0;
  if (!Receive(drive, server, ftp, small, b1, f1) || !Receive(drive, server, ftp, large, b2, f2)) return 1;
  if (!ReceiveFromDrive(drive, shared, small, d1, p1) || !ReceiveFromDrive(drive, shared, large, d2, p2)) return 1;
  const double n = double(large) / small;
  std::printf("receive FTP   %5d files: %.3f s (floor %.3f s, %.2fx)\n", small, b1, f1, b1 / f1);
  std::printf("receive FTP   %5d files: %.3f s (floor %.3f s, %.2fx)\n", large, b2, f2, b2 / f2);
  std::printf("receive FTP   %d/%d: %.2fx the time (floor %.2fx; linear %.2fx)\n", large, small, b2 / b1, f2 / f1, n);
  std::printf("receive drive %5d files: %.3f s (floor %.3f s, %.2fx)\n", small, d1, p1, d1 / p1);
  std::printf("receive drive %5d files: %.3f s (floor %.3f s, %.2fx)\n", large, d2, p2, d2 / p2);
  std::printf("receive drive %d/%d: %.2fx the time (floor %.2fx; linear %.2fx)\n", large, small, d2 / d1, p2 / p1, n);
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
  // A drive whose own fsync and rename grow with the folder (the floor's
  // growth past linear) is the drive's, not the receive's.
  const auto linear = [n](double big, double smallTime, double floorGrowth) {
    return big <= 1.1 * std::max(n, floorGrowth) * smallTime;
  };
  if (ok && small >= 1000 && boxLarge >= 20000)
    ok = linear(b2, b1, f2 / f1) && linear(d2, d1, p2 / p1) && l2 <= 2 * l1 && t2 < 0.5;
  if (!ok)
    std::printf("FAILED: a receive grew past 1.1x linear, a listing's per-file cost more than doubled, or the large "
                "listing took 0.5 s or more\n");
  return ok ? 0 : 1;
}
