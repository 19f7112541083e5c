/*
 * Checks the two listing parsers against tables of raw replies and the entries expected from them,
 * in order. Each case is parsed, flattened by Flat to pairs of name and folder flag, and compared
 * whole, so a missing, extra or reordered entry fails the case that SCOPED_TRACE names.
 */
#include "platform/net/ftp_listing.h"

#include <gtest/gtest.h>

namespace {

struct Listing {
  const char* name;
  std::string reply;
  std::vector<std::pair<std::u16string, bool>> entries;
};

// Pairs bring their own equality, which EXPECT_EQ needs to compare whole vectors.
std::vector<std::pair<std::u16string, bool>> Flat(const std::vector<net::FtpEntry>& entries) {
  std::vector<std::pair<std::u16string, bool>> out;
  for (const auto& e : entries) out.emplace_back(e.name, e.folder);
  return out;
}

// The name starts after the first blank, so "a;b.txt" keeps its semicolon, and "Type=Dir" has to
// count as a folder whatever its case.
TEST(FtpListing, MlsdLines) {
  const Listing cases[] = {
      {"types and blanks in names",
       "type=cdir;perm=el; .\r\n"
       "type=pdir;perm=el; ..\r\n"
       "type=file;size=10;modify=20240101000000; read me.txt\r\n"
       "Type=Dir;modify=20240101000000; old\r\n"
       "size=3;type=file; a;b.txt\r\n",
       {{u"read me.txt", false}, {u"old", true}, {u"a;b.txt", false}}},
      {"utf-8 names and bare line feeds", "type=file; 利用校.txt\ntype=dir; 地域\n",
       {{u"利用校.txt", false}, {u"地域", true}}},
      {"no facts or no name", "garbage\r\ntype=file; \r\n\r\n", {}},
      {"empty reply", "", {}},
  };
  for (const Listing& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Flat(net::ParseMlsd(c.reply)), c.entries);
  }
}

// In the name "Jan 1 12:00 x" the words look like a second date; the earlier "Jan 1 2020" must be
// the one that ends the columns.
TEST(FtpListing, ListLines) {
  const Listing cases[] = {
      {"unix with total, dots and a blank in a name",
       "total 12\r\n"
       "drwxr-xr-x   2 ftp ftp  4096 Jan  5 10:00 .\r\n"
       "drwxr-xr-x   2 ftp ftp  4096 Jan  5 10:00 ..\r\n"
       "-rw-r--r--   1 ftp ftp   123 Mar 14  2023 read me.txt\r\n"
       "drwxr-xr-x   2 ftp ftp  4096 Dec 31 23:59 KousinBin\r\n"
       "lrwxrwxrwx   1 ftp ftp     7 Jan  5 10:00 latest -> bx41v2\r\n",
       {{u"read me.txt", false}, {u"KousinBin", true}, {u"latest", false}}},
      {"unix without a group column", "-rw-r--r-- 1 owner 5 Feb 01 09:30 a.txt\n", {{u"a.txt", false}}},
      {"unix name with a leading month-like word", "-rw-r--r-- 1 u g 5 Jan 1 2020 Jan 1 12:00 x\n",
       {{u"Jan 1 12:00 x", false}}},
      {"dos", "01-05-24  10:15AM       <DIR>          env\r\n"
              "01-05-2024  09:00PM                 2048 tiiki list.txt\r\n",
       {{u"env", true}, {u"tiiki list.txt", false}}},
      {"unreadable lines", "hello world\r\n-rw\r\n12-34\r\n", {}},
  };
  for (const Listing& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Flat(net::ParseList(c.reply)), c.entries);
  }
}

}  // namespace
