// Whether the office suite is at work, as a print that waits for it needs
// to know: the office's first start on a new profile opens the document to
// find its type, then runs its own checks (drawn through the X server, so
// the office itself waits) and may restart itself before it loads the
// document, tens of seconds on a busy machine. Meanwhile it holds the
// document open, or uses a processor. An office that is up and idle (a
// document shown, its macros blocked) does neither.
#pragma once
#include <string>

namespace shell {

// How often the office's processes are looked at; between looks the last
// look's answer stands.
inline constexpr int kOfficeLookMs = 500;
// The share of one processor (in thousandths) above which an office
// process counts as at work: an idle office uses far less, a starting one
// on a machine with every core busy still far more.
inline constexpr int kOfficeWorkPerMille = 50;

// True when one of the office's processes of this profile holds
// `document` (a host path; none when empty) open, has started since the
// previous look, or used more than kOfficeWorkPerMille of a processor since
// then. The office's processes are this user's
// "soffice.bin" with the HOME and XDG_CONFIG_HOME the programs started
// from here get (proc::ChildVariable), and no profile of their own on
// their command line (-env:UserInstallation). The first look after a
// pause of more than a few looks only takes its measure: false. False
// where none runs. Thread-safe.
bool OfficeAtWork(const std::string& document);

// A file of /proc (or any host file) whole; empty when it cannot be opened
// or read, as when its process ended meanwhile. Never throws.
std::string ReadProcessFile(const std::string& file);

}  // namespace shell
