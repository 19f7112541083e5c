/*
 * Turns the publication's settings and notices into file lines and back, checks and escapes the
 * values put into a page, and writes the results to disk. The line functions touch no file;
 * SaveWebLines encodes finished lines and hands them to WriteWebFile, which checks the target
 * before it writes. For a page item, PageItemLine must come before ApplyPageMarker, because the
 * latter stores its value unchecked and unescaped. The functions keep no state between calls.
 */
#include "catalogue/siryou/web_publication.h"

#include "platform/fs/files.h"
#include "platform/text/comma_text.h"
#include "runtime/files/file_rewrite.h"
#include "runtime/files/result.h"
#include "settings/files/free_text.h"

namespace catalogue::siryou {

namespace {

std::u16string Flag(bool on) { return on ? u"1" : u"0"; }

}  // namespace

// Values are set in line order, so the last of two lines with the same key wins, and a key that
// does not occur leaves its member as the caller had it. Only the first character of the key field
// counts: "12,50" is taken as key 1.
void ApplyWebPublicationSettingsLines(const text::StringList& lines, WebPublicationSettings& s) {
  for (const std::u16string& line : lines.Lines()) {
    const std::vector<std::u16string> f = text::SplitCommaText(line);
    // Guards the reads of f[1] and f[0][0] below.
    if (f.size() < 2 || f[0].empty()) continue;
    const std::u16string& v = f[1];
    switch (f[0][0]) {
      case u'0': s.address = v; break;
      // Unknown text falls back to the default size: "1,75" gives 100.
      case u'1': s.newArrivals = v == u"50" ? 50 : v == u"200" ? 200 : 100; break;
      // Only the exact text "0" means all; an empty value gives 10000.
      case u'2': s.indexSize = v == u"5000" ? 5000 : v == u"0" ? 0 : 10000; break;
      case u'3': s.schoolName = v; break;
      case u'4': s.libraryName = v; break;
      case u'5': s.autoData = v == u"1"; break;
      case u'6': s.autoNotices = v == u"1"; break;
      default: break;
    }
  }
}

text::StringList WebPublicationSettingsLines(const WebPublicationSettings& s) {
  text::StringList out;
  out.Add(u"0," + s.address);
  out.Add(s.newArrivals == 50 ? u"1,50" : s.newArrivals == 100 ? u"1,100" : u"1,200");
  out.Add(s.indexSize == 5000 ? u"2,5000" : s.indexSize == 10000 ? u"2,10000" : u"2,0");
  out.Add(u"3," + settings::StoreFreeText(s.schoolName));
  out.Add(u"4," + settings::StoreFreeText(s.libraryName));
  out.Add(u"5," + Flag(s.autoData));
  out.Add(u"6," + Flag(s.autoNotices));
  return out;
}

// The two flags sit one key higher than in koukaiinfo.txt, so these lines must not be fed to
// ApplyWebPublicationSettingsLines: it would take the "6," line, automatic data, for autoNotices.
text::StringList WebPublicationUploadLines(const WebPublicationSettings& s) {
  text::StringList out;
  out.Add(u"0," + s.address);
  out.Add(u"3," + settings::StoreFreeText(s.schoolName));
  out.Add(u"4," + settings::StoreFreeText(s.libraryName));
  out.Add(u"6," + Flag(s.autoData));
  out.Add(u"7," + Flag(s.autoNotices));
  return out;
}

// An empty address passes.
bool IsStorableAddress(std::u16string_view address) {
  for (char16_t c : address)
    if (c <= u' ' || c == u',' || c == u'"' || c == u'\x7f') return false;
  return true;
}

// Keeps a notice within one comma field of one line: "a b", CR LF, "c" becomes "a", U+3000,
// "b||c". The way back restores the line break, but the U+3000 stays.
std::u16string EscapeNoticeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\r' || c == u'\n') out += u'|';
    else if (c == u' ' || c == u',') out += u'\u3000';
    else out += c;
  }
  return out;
}

std::u16string UnescapeNoticeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'|') {
      out += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == u'|') {
      out += u"\r\n";
      // Steps over the second bar of the pair, so "|||" gives CR LF and then LF, not two CR LF.
      ++i;
    } else {
      out += u'\n';
    }
  }
  return out;
}

int ApplyNoticesLines(const text::StringList& lines, Notices& n) {
  if (lines.Count() == 0) return -2;
  n.date = lines[0];
  for (int i = 1; i < lines.Count(); ++i) {
    const std::vector<std::u16string> f = text::SplitCommaText(lines[i]);
    // A notice needs key, title and text; a shorter line leaves that notice's earlier title and
    // text in place.
    if (f.size() <= 2 || f[0].empty()) continue;
    // The subtraction is done in int, so a key below "1" turns negative and is refused by the
    // range check: "0" gives -1, "3" gives index 2.
    const int k = f[0][0] - u'1';
    if (k < 0 || k > 2) continue;
    n.titles[size_t(k)] = f[1];
    n.texts[size_t(k)] = UnescapeNoticeText(f[2]);
  }
  return 0;
}

text::StringList NoticesLines(const Notices& n) {
  text::StringList out;
  out.Add(n.date);
  for (size_t k = 0; k < 3; ++k)
    out.Add(std::u16string(1, char16_t(u'1' + k)) + u"," + settings::StoreFreeText(n.titles[k]) + u"," +
            EscapeNoticeText(n.texts[k]));
  return out;
}

// A marker not named here, the image ones included, counts as text: its value is escaped but never
// refused.
PageValueKind PageItemKind(std::u16string_view marker) {
  if (marker == u"<!-- bkcolor -->") return PageValueKind::kColour;
  if (marker == u"<!-- infolink -->" || marker == u"<!-- datalink -->") return PageValueKind::kLink;
  return PageValueKind::kText;
}

bool ApplyPageMarker(text::StringList& page, std::u16string_view marker, std::u16string_view value) {
  for (int i = 0; i < page.Count(); ++i) {
    if (page[i].find(marker) == std::u16string::npos) continue;
    if (i + 1 >= page.Count()) return false;
    // The marker line itself stays, so the same item can be applied again and replaces its former
    // value.
    page[i + 1] = std::u16string(value);
    return true;
  }
  return false;
}

// Works in one pass, so the "&" of an entity just written is not escaped again. A typed "&lt;"
// becomes "&amp;lt;" and shows as typed.
std::u16string HtmlEscapePageText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool IsColourCode(std::u16string_view text) {
  if (text.size() != 7 || text[0] != u'#') return false;
  for (char16_t c : text.substr(1))
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
  return true;
}

bool IsPageLink(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text)
    if (c <= u' ' || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'\\' || c == u'`' || c == u'\x7f')
      return false;
  const auto starts = [&](std::u16string_view p) {
    if (text.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
      char16_t c = text[i];
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
      if (c != p[i]) return false;
    }
    return true;
  };
  if (starts(u"http://") || starts(u"https://")) return true;
  // A plain file name beside the page: no scheme, no folder.
  return text.find_first_of(u":/") == std::u16string_view::npos && text[0] != u'.';
}

// An empty result alone does not mean refusal, as an empty text item gives "" too. The message
// tells them apart; it is written only on refusal, so the caller has to clear it beforehand. It
// may be null.
std::u16string PageItemLine(std::u16string_view marker, std::u16string_view value, std::u16string_view* message) {
  switch (PageItemKind(marker)) {
    case PageValueKind::kColour:
      if (!IsColourCode(value)) {
        if (message) *message = kBadColourMessage;
        return {};
      }
      // Needs no escaping: the check lets through only "#" and hex digits.
      return std::u16string(value);
    case PageValueKind::kLink:
      if (!IsPageLink(value)) {
        if (message) *message = kBadLinkMessage;
        return {};
      }
      // A link may still hold "&", as in "a?x=1&y=2", which is written as "&amp;".
      return HtmlEscapePageText(value);
    case PageValueKind::kText: break;
  }
  return HtmlEscapePageText(value);
}

namespace {

// Uses the low eight bits only, which lets SampleCode pass shifted values without masking them.
std::u16string Hex2(unsigned v) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  return {kDigits[(v >> 4) & 0xF], kDigits[v & 0xF]};
}

}  // namespace

// Writes the bytes in stored order: 0xD6C7FE gives "#D6C7FE".
std::u16string SampleCode(uint32_t stored) {
  return u"#" + Hex2(stored >> 16) + Hex2(stored >> 8) + Hex2(stored);
}

// Applying it twice gives the colour back; bits above the low 24 are dropped. 0xD6C7FE becomes
// 0xFEC7D6.
uint32_t SwapRedBlue(uint32_t stored) {
  return ((stored & 0xFF) << 16) | (stored & 0xFF00) | ((stored >> 16) & 0xFF);
}

// Each part should be 0 to 255; 256 would come out as "00".
std::u16string RgbCode(int red, int green, int blue) {
  return u"#" + Hex2(unsigned(red)) + Hex2(unsigned(green)) + Hex2(unsigned(blue));
}

PagePaths PagePathsOf(int tag) {
  switch (tag) {
    case 1:
      return {u"\\BX41\\WEBinfo\\sintyaku_.html", u"\\BX41\\WEBinfo\\sintyaku.html", u"新着図書ページ作成",
              u"sintyaku.html"};
    case 2:
      return {u"\\BX41\\WEBinfo\\kensaku_.html", u"\\BX41\\WEBinfo\\kensaku.html", u"図書検索ページ作成",
              u"kensaku.html"};
    default:
      return {u"\\BX41\\WEBinfo\\tosyokoukai_.html", u"\\BX41\\WEBinfo\\tosyokoukai.html", u"公開ページ作成",
              u"tosyokoukai.html"};
  }
}

std::vector<std::u16string_view> SupportFiles(int tag) {
  std::vector<std::u16string_view> files{u"haikei.jpg", u"jquery-1.10.2.min.js", u"jquery.csv2table-0.02-b-4.7.js",
                                         u"db_core.js", u"jquery.quicksearch.js"};
  if (tag == 1) files.push_back(u"book1.gif");
  if (tag == 2) files.push_back(u"book2.gif");
  return files;
}

int WriteWebFile(std::u16string_view path, std::string_view bytes) {
  if (runtime::CheckRewritable(path) != runtime::kOk) return -1;
  return fs::WriteFile(path, bytes) == fs::kOk ? 0 : -1;
}

int SaveWebLines(std::u16string_view path, const text::StringList& lines, text::Encoding encoding) {
  return WriteWebFile(path, lines.SaveToBytes(encoding));
}

// A failed file does not stop the others. The folder is joined as it is, hence the need for its
// last backslash.
std::vector<std::u16string> CopySupportFiles(int tag, std::u16string_view folder) {
  std::vector<std::u16string> failed;
  for (std::u16string_view file : SupportFiles(tag)) {
    const std::u16string from = u"\\BX41\\WEBinfo\\" + std::u16string(file);
    if (!fs::FileExists(from)) continue;
    const std::u16string to = std::u16string(folder) + std::u16string(file);
    // The images are no text: an earlier copy that reads may be replaced.
    std::string bytes;
    // The read is only a test of access, made when CheckRewritable refuses; its bytes are not
    // used.
    const bool free = runtime::CheckRewritable(to) == runtime::kOk ||
                      (fs::FileExists(to) && fs::ReadFile(to, bytes) == fs::kOk);
    if (!free || fs::CopyFile(from, to, false) != fs::kOk) failed.push_back(to);
  }
  return failed;
}

// These names must match the images SupportFiles lists for the same tag, or the page would point
// to an image not copied beside it.
std::u16string_view DefaultPointImage(int tag) { return tag == 1 ? u"book1.gif" : tag == 2 ? u"book2.gif" : u""; }

}  // namespace catalogue::siryou
