// bx41demo-setup ROOT [RECORDS]: the demo data on the data drive that
// scripts/install-drive laid out in ROOT (its drive map ROOT/drives).
// Called by scripts/install-drive --demo; not a program of the suite.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/drive_map.h"
#include "tools/demo/demo_drive.h"

// Exit code 2 means the run stopped before the set-up, for want of an argument, the drive map or
// the program folder; 1 means the set-up ran and reported failures, 0 that it reported none.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bx41demo-setup ROOT [RECORDS]\n");
    return 2;
  }
  const std::filesystem::path root = std::filesystem::absolute(argv[1]);
  const std::filesystem::path map = root / "drives";
  if (!std::filesystem::is_regular_file(map)) {
    std::fprintf(stderr, "bx41demo-setup: no drive map %s (lay the drive out with scripts/install-drive)\n",
                 map.c_str());
    return 2;
  }
  ::setenv("BX41_DRIVES", map.c_str(), 1);
  // The map comes from the environment, so BX41_DRIVES has to be set before this call, and the D:
  // path below needs the map in place.
  fs::SetDrives(fs::DriveMap::FromEnvironment());
  if (fs::SetCurrentDirectory(u"D:\\BX41\\Bin") != 0) {
    std::fprintf(stderr, "bx41demo-setup: no program folder D:\\BX41\\Bin in %s\n", root.c_str());
    return 2;
  }
  demo::DemoOptions options;
  // atoi gives 0 for text that is no number, so "abc", 0 and -5 all become 1 record; the default
  // of 2000 holds only when the argument is left out.
  if (argc > 2) options.records = std::max(1, std::atoi(argv[2]));
  const auto start = std::chrono::steady_clock::now();
  const demo::DemoReport report = demo::SetUpDemoDrive(options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const std::string& f : report.failures) std::fprintf(stderr, "bx41demo-setup: not written: %s\n", f.c_str());
  // With a kept catalogue records is 0, and the line then leaves out the index key count.
  if (report.records > 0)
    std::printf("demo data: %d records with holdings, %lld index keys, %d menus, %d synonym entries, in %.1f s\n",
                report.records, report.indexKeys, report.menus, report.synonymEntries, seconds);
  else
    std::printf("demo data: the drive's catalogue kept, %d menus, %d synonym entries, in %.1f s\n", report.menus,
                report.synonymEntries, seconds);
  return report.failures.empty() ? 0 : 1;
}
