// The lookup's fields in a dialog's controls by name, and the book page the
// web-catalogue button opens for an ISBN field.
#include "search/skensaku/web_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell/open.h"
#include "platform/ui/controls.h"
#include "platform/ui/headless.h"
#include "search/skensaku/tests/web_fixtures.h"

namespace search::skensaku {
namespace {

// The detail dialog's fields that a lookup touches, and one it does not.
class TFields : public ui::Form {
 public:
  // Fields are looked up by the name passed as their second argument, so those strings must match
  // the names the lookup uses, not just the members.
  explicit TFields(ui::Application& app) : ui::Form(app, u"TFields") {}
  ui::Edit EbookN{this, u"EbookN"}, EbookY{this, u"EbookY"}, EwriterN{this, u"EwriterN"}, EsrN{this, u"EsrN"},
      EpubN{this, u"EpubN"}, EpubY{this, u"EpubY"}, Epage{this, u"Epage"}, Esize{this, u"Esize"},
      Eisbn{this, u"Eisbn"}, Ezenkoku{this, u"Ezenkoku"}, EsyosiID{this, u"EsyosiID"}, Ebunrui{this, u"Ebunrui"},
      Eteika{this, u"Eteika"}, Ebook2N{this, u"Ebook2N"}, EwriterY{this, u"EwriterY"}, Ehanb{this, u"Ehanb"},
      EkenmeiN{this, u"EkenmeiN"};
  ui::Memo Mnaiyou{this, u"Mnaiyou"}, Msyuuroku{this, u"Msyuuroku"}, Mtyuuki{this, u"Mtyuuki"};
  ui::Label Lkeyword{this, u"Lkeyword"};
};

TEST(WebDetail, TheResultFillsItsFieldsAndEmptiesTheOthers) {
  ui::Application app{std::make_unique<ui::HeadlessBackend>()};
  TFields& f = app.CreateForm<TFields>();
  // These three hold text before the lookup. The result names no second title and no note, so the
  // first two must be emptied, while EkenmeiN is no field of the lookup and must keep its text.
  f.Ebook2N.SetText(u"前の本");
  f.Mtyuuki.SetText(u"注記");
  f.EkenmeiN.SetText(u"件名");
  BookLookupResult r;
  r.title = u"銀河鉄道の夜・上";
  r.classification = u"913.6";
  r.price = u"660";
  r.contents = u"銀河鉄道の夜";
  r.isbn = u"978-4-10-109205-8";
  ShowBookLookupResult(f, r, u"9784101092058");
  EXPECT_EQ(f.EbookN.Text(), u"銀河鉄道の夜・上");
  EXPECT_EQ(f.Ebunrui.Text(), u"913.6");
  EXPECT_EQ(f.Eteika.Text(), u"660");
  EXPECT_EQ(f.Msyuuroku.Lines().Lines(), std::vector<std::u16string>{u"銀河鉄道の夜"});
  EXPECT_EQ(f.Lkeyword.Caption(), u"9784101092058");
  EXPECT_EQ(f.Ebook2N.Text(), u"");
  EXPECT_EQ(f.Mtyuuki.Count(), 0);
  EXPECT_EQ(f.EkenmeiN.Text(), u"件名") << "a field the lookup does not name stays";
  // Clearing empties the fields a result can fill, including those just set.
  ClearBookLookupFields(f);
  EXPECT_EQ(f.EbookN.Text(), u"");
  EXPECT_EQ(f.Eisbn.Text(), u"");
}

// The host comes from an environment variable and the opener is replaced by a program that does
// nothing, so no browser starts; the observer records the target instead.
TEST(WebDetail, TheWebcatButtonOpensTheFieldsPage) {
  webtest::ScopedEnv host(kBookHostVariable, "http://books.test");
  std::vector<std::u16string> opened;
  shell::SetOpenObserver([&](std::u16string_view target, std::u16string_view) { opened.emplace_back(target); });
  webtest::ScopedEnv opener("BX41_OPENER", "/bin/true");
  OpenBookPageOfField(u"978-4-10-109205-8");
  // A field with a character that has no place in an ISBN returns 1 and opens nothing, so opened
  // holds only the first page, whose hyphens are kept.
  EXPECT_EQ(OpenBookPageOfField(u"978?x"), 1);
  // The observer refers to the local vector and must be removed before that goes out of scope.
  shell::SetOpenObserver({});
  EXPECT_EQ(opened, std::vector<std::u16string>{u"http://books.test/webcatplus/details/book/isbn/978-4-10-109205-8.html"});
}

}  // namespace
}  // namespace search::skensaku
