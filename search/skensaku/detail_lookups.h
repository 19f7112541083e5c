// The detail dialog's ways out and the loan panel's borrower: the authority
// service's address for a name, the open-book list and its card addresses,
// the master administrator's password from the user file and the borrower
// label. The service hosts are installation settings; no window here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace search::skensaku {

// BX41_AUTHORITY_HOST and BX41_OPENBOOK_HOST ("host", "host:port",
// "http://host" or "https://host"); by default hosts that never resolve.
inline constexpr std::u16string_view kDefaultAuthorityHost = u"http://bx41-authority.invalid";
inline constexpr std::u16string_view kDefaultOpenBookHost = u"http://bx41-openbook.invalid";
std::u16string AuthorityServiceBase();
std::u16string OpenBookServiceBase();

// "/auth/ndla/?qw=" + the name's bytes ("?" for a character outside CP932,
// then EUC-JP, at most 100 bytes cut on a character boundary, each byte as
// "%xx") + "&g=all", on the authority host. Empty for an empty name.
std::u16string AuthorityAddress(std::u16string_view name);
// A subject heading up to its first "/", else its first "--".
std::u16string SubjectLookupName(std::u16string_view subject);

inline constexpr std::u16string_view kOpenBookListPath = u"\\BXGYO\\aozora.txt";
inline constexpr std::u16string_view kNoOpenBookMessage = u"データは見つかりませんでした！";
inline constexpr std::u16string_view kChooseOpenBook = u"選択して下さい。";
// The lines of the list (more than three fields) that match the title, in
// list order; none for an empty title.
std::vector<std::u16string> FindOpenBookLines(const std::vector<std::u16string>& list, std::u16string_view title);
// The card page of a chosen line of exactly four fields whose person and
// work numbers are decimal digits; empty otherwise.
std::u16string OpenBookAddress(std::u16string_view line);

// The plain password of the first line of \BXGYO\BXI\scrt.bxi with exactly
// three fields and level "3"; empty when there is none or no file.
std::u16string LoadMasterPassword();

inline constexpr std::u16string_view kMasterPasswordMessage = u"マスター管理者のパスワードを入力して下さい。";
// The loan panel's Lkasiinfo for a user id: 0 with the label; -1 not 10
// units; -2 a first digit other than 1, 2 or 3; 9 no borrower record.
int BorrowerLabel(std::u16string_view userId, std::u16string& label);

}  // namespace search::skensaku
