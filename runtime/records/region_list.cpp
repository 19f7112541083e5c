/*
 * Fills a choice control from a group list file and selects the line of a wanted number.
 * GroupListPaths gives the candidate paths in order of preference, and SelectRegion uses the first
 * one that exists.
 */
#include "runtime/records/region_list.h"

#include "platform/fs/files.h"
#include "platform/text/search.h"
#include "platform/text/string_list.h"

namespace runtime {

namespace {

bool IsDriveLetter(std::u16string_view s) {
  return s.size() == 1 && ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z'));
}

}  // namespace

std::vector<std::u16string> GroupListPaths(std::u16string_view driveLetter, GroupList list) {
  // The letter comes from a settings file; anything else would redirect the path.
  if (!IsDriveLetter(driveLetter)) return {};
  const std::u16string drive(driveLetter);
  switch (list) {
    case GroupList::kRegions:
      return {drive + u":\\env\\tiiki.txt"};
    case GroupList::kMessageBoardRegions:
      // Nothing writes the first file; the region list lives in the second.
      return {drive + u":\\BX41ENV\\tiiki.txt", drive + u":\\env\\tiiki.txt"};
    case GroupList::kPartnerSchools:
      return {drive + u":\\env\\user.txt"};
  }
  return {};
}

int SelectRegion(std::u16string_view driveLetter, GroupList list, int wantedNumber, ItemChoice& choice) {
  for (const std::u16string& path : GroupListPaths(driveLetter, list)) {
    if (!fs::FileExists(path)) continue;
    text::StringList lines;
    // An existing but unreadable file ends the search; a later candidate is not tried, and the
    // control keeps its items.
    if (fs::LoadStringList(path, lines) < 0) return kListFileUnreadable;
    // Items must be set before the selection, since loading them may clear it, as PlainChoice
    // does.
    choice.SetItems(lines.Lines());
    // The comma closes the number, so a search for 1 does not stop at a line beginning with 12.
    const std::u16string key = text::IntToText(wantedNumber) + u",";
    for (int i = 0; i < lines.Count(); ++i) {
      if (std::u16string_view(lines[i]).substr(0, key.size()) == key) {
        choice.SetSelectedIndex(i);
        break;
      }
    }
    return 0;
  }
  return kListFileMissing;
}

}  // namespace runtime
