// Reading of FTP folder listings: MLSD lines (exact names and types) and,
// for servers without MLSD, LIST lines in the Unix and the DOS form.
#pragma once
#include <string_view>
#include <vector>

#include "platform/net/ftp.h"

namespace net {

// Entries of an MLSD reply (UTF-8 lines ended by CR LF or LF); "." and "..",
// and lines without a name, are skipped.
std::vector<FtpEntry> ParseMlsd(std::string_view reply);
// Entries of a LIST reply, Unix ("drwxr-xr-x 2 u g 4096 Jan 1 12:00 name")
// or DOS ("01-02-24  10:15AM  <DIR>  name"); "total" lines, "." and ".."
// are skipped, a link's name stops before " -> ".
std::vector<FtpEntry> ParseList(std::string_view reply);

}  // namespace net
