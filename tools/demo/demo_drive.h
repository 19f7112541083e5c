// The demo data of a data drive, made by the writers the programs use: a
// synthetic catalogue with its holdings, a few new arrivals and its index
// built by the index builder's own run, the word dictionaries and the
// synonym tree of the search, the menu list, the menu index and the menus'
// default access levels, the release file, a few notices and the public
// pages' templates, and the old versions' catalogue and lending data the
// two converters start from. No user account is made.
// Writes on the current drive map; the folders the programs need (those of
// scripts/install-drive) are made where missing. What the drive holds
// already is kept: a file there is not written, the dictionaries take only
// the words they lack, and a drive with a catalogue keeps it and its index.
#pragma once
#include <string>
#include <vector>

namespace demo {

struct DemoOptions {
  int records = 2000;
  unsigned seed = 20200401;
};

struct DemoReport {
  int records = 0;  // written; 0 when the drive's catalogue was kept
  long long indexKeys = 0;
  int synonymEntries = 0;
  int menus = 0;
  // What failed, one line each; empty when everything was written.
  std::vector<std::string> failures;
};

DemoReport SetUpDemoDrive(const DemoOptions& options);

// A word of the demo catalogue's titles that the index finds.
inline constexpr char16_t kDemoTitleWord[] = u"恐竜";

}  // namespace demo
