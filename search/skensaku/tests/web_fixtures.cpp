/*
 * Supplies the web lookup tests with environment variables that restore themselves, a sample book,
 * and the HTML of the two kinds of page a lookup reads. A test takes the sample, changes or
 * empties fields, and has BookPage turn it into a page; the link at the foot of that page joins
 * ndlHost and ndlPath and leads to where NdlPage's text can be served. Values go into the HTML
 * unescaped, so a field may carry markup of its own, as the sample's contents do.
 */
#include "search/skensaku/tests/web_fixtures.h"

#include <cstdlib>

namespace search::skensaku::webtest {

// The old value is copied before the change, since setenv may invalidate the pointer that getenv
// returned. A null value removes the variable for the lifetime of the object.
ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

// A variable that was not set before is removed again, not left empty. Objects in one scope are
// destroyed in reverse order, so two for the same name still end at the first value.
ScopedEnv::~ScopedEnv() {
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

BookFields GingaBook() {
  BookFields f;
  f.title = u"銀河鉄道の夜";
  f.titleReading = u"ギンガテツドウノヨル";
  f.author = u"宮沢賢治";
  f.series = u"新潮文庫";
  f.volume = u"上";
  f.publisher = u"新潮社";
  f.date = u"1989.6";
  f.pages = u"361p";
  f.size = u"16cm";
  f.isbn = u"978-4-10-109205-8";
  f.nbn = u"20987654";
  f.bookId = u"98765";
  f.description = u"ジョバンニとカムパネルラの旅";
  f.contents = u"<li>銀河鉄道の夜</li><li>よだかの星</li>";
  return f;
}

namespace {

std::u16string Row(const std::u16string& label, const std::u16string& cell) {
  return u"<tr>\n  <th>" + label + u"</th>\n  <td>" + cell + u"</td>\n</tr>\n";
}

}  // namespace

// An empty field leaves out its whole row or block, which lets a test build a page that lacks it.
// The canonical link depends on bookId in the same way, while the link to ndlHost is always
// written.
std::u16string BookPage(const BookFields& f, const std::u16string& bookHost, const std::u16string& ndlHost) {
  std::u16string page = u"<html>\n<head>\n<title>Webcat Plus</title>\n";
  if (!f.bookId.empty()) {
    page += u"<link rel=\"canonical\" href=\"" + bookHost + u"/webcatplus/details/book/" + f.bookId +
            u".html\">\n";
  }
  page += u"</head>\n<body>\n<!-- MAINPART -->\n<div id=\"main\">\n<table>\n";
  if (!f.title.empty()) page += Row(u"書名", f.title);
  if (!f.titleReading.empty()) page += Row(u"書名ヨミ", f.titleReading);
  if (!f.volume.empty()) page += Row(u"巻冊次", f.volume);
  if (!f.author.empty()) {
    page += Row(f.authorLabel, u"<a href=\"/webcatplus/details/creator/1234.html\">" + f.author + u"</a>");
  }
  if (!f.series.empty()) {
    // The two forms differ in the quotes round the address and in the u element, so a reader of
    // the page has to cope with both.
    page += Row(u"シリーズ名", f.seriesWithUnderline
                                 ? u"<a href=\"/series/shincho\"><u>" + f.series + u"</u></a>"
                                 : u"<a href=/series/shincho>" + f.series + u"</a>");
  }
  if (!f.publisher.empty()) page += Row(u"出版元", f.publisher);
  if (!f.date.empty()) page += Row(u"刊行年月", f.date);
  if (!f.pages.empty()) page += Row(u"ページ数", f.pages);
  if (!f.size.empty()) page += Row(u"大きさ", f.size);
  if (!f.isbn.empty()) page += Row(f.isbnLabel, f.isbn);
  if (!f.nbn.empty()) page += Row(u"全国書誌番号", u"<a class=\"nbn\">" + f.nbn + u"</a>");
  page += u"</table>\n";
  if (!f.description.empty()) {
    page += u"<div class=\"detailMainText\"><span class=\"dmt\">" + f.description + u"</span></div>\n";
  }
  if (!f.contents.empty()) page += u"<div>[目次]<span id=\"mokuji-A\">" + f.contents + u"</span></div>\n";
  page += u"<p><a href=\"" + ndlHost + f.ndlPath + u"\" target=\"_blank\">NDLサーチ</a></p>\n";
  page += u"</div>\n<!-- end_of_MAINPART -->\n</body>\n</html>\n";
  return page;
}

// Both rows are written even when a value is empty, unlike the rows of BookPage; the price sits in
// a span inside its cell.
std::u16string NdlPage(const std::u16string& ndc, const std::u16string& price) {
  return u"<html><body><table>\n<tr><th>NDC</th><td>" + ndc + u"</td></tr>\n<tr><th>価格</th><td><span>" +
         price + u"</span></td></tr>\n</table></body></html>\n";
}

}  // namespace search::skensaku::webtest
