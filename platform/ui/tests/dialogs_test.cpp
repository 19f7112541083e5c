// The common dialogs and the check list box, answered from the test's
// queues and from script lines, headless.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/text/unicode.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/headless.h"
#include "platform/ui/script.h"

namespace {

using Events = std::vector<std::u16string>;

// Each handler writes its outcome as one string into `events`, so a test compares what happened,
// and in what order, with a single list. A cancelled dialog leaves a string too, which tells it
// apart from a click that never reached its button.
class TOptionForm : public ui::Form {
 public:
  explicit TOptionForm(ui::Application& app) : ui::Form(app, u"TOptionForm") {
    CLBitems.SetItems(std::vector<std::u16string>{u"書名", u"著者", u"出版社"});
    // The handler reads the ticked item through `ItemIndex`, so it relies on that item being the
    // current one by the time the event fires: ticking item 2 gives "出版社=1".
    CLBitems.OnClickCheck = [this] {
      int i = CLBitems.ItemIndex();
      events.push_back(CLBitems.Item(i) + (CLBitems.Checked(i) ? u"=1" : u"=0"));
    };
    // A name given without an extension gets this one: "C:\out\report" comes back from the dialog
    // as "C:\out\report.csv".
    SaveDialog1.SetDefaultExt(u"csv");
    Bopen.OnClick = [this] { events.push_back(OpenDialog1.Execute() ? u"open " + OpenDialog1.FileName() : u"open cancelled"); };
    Bsave.OnClick = [this] { events.push_back(SaveDialog1.Execute() ? u"save " + SaveDialog1.FileName() : u"save cancelled"); };
    Bcolor.OnClick = [this] {
      if (!ColorDialog1.Execute()) return events.push_back(u"color cancelled");
      // Six digits and the terminator that snprintf writes make seven; the later resize to 6 drops
      // the terminator, which would otherwise become part of the event text and break the
      // comparison.
      std::string hex(7, '\0');
      std::snprintf(hex.data(), hex.size(), "%06X", static_cast<unsigned>(ColorDialog1.GetColor()));
      hex.resize(6);
      events.push_back(u"color " + text::FromUtf8(hex));
    };
  }
  ui::CheckListBox CLBitems{this, u"CLBitems"};
  ui::Button Bopen{this, u"Bopen"};
  ui::Button Bsave{this, u"Bsave"};
  ui::Button Bcolor{this, u"Bcolor"};
  ui::OpenDialog OpenDialog1{this, u"OpenDialog1"};
  ui::SaveDialog SaveDialog1{this, u"SaveDialog1"};
  ui::ColorDialog ColorDialog1{this, u"ColorDialog1"};
  Events events;
};

class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() : form(app.CreateForm<TOptionForm>()) { form.Show(); }

  // Runs the lines as a script; returns the errors it recorded.
  std::vector<std::u16string> Run(std::vector<std::u16string> lines) {
    // The application owns the runner, and a second call replaces it along with its errors, so
    // they are returned as a copy.
    app.SetScript(std::make_unique<ui::ScriptRunner>(app, std::move(lines)));
    while (app.Script()->Step()) {
    }
    return app.Script()->Errors();
  }

  // Must stay above `form`: members are built in this order, and the reference is bound to a form
  // that `app` creates.
  ui::Application app;
  TOptionForm& form;
};

TEST_F(DialogsTest, CheckListItemsAreSetByIndexAsAPersonTicksThem) {
  std::vector<std::u16string> errors = Run({
      u"check TOptionForm.CLBitems 2 1",
      u"check TOptionForm.CLBitems 2 1",  // ticked already: no event
      u"check TOptionForm.CLBitems 0 1",
      u"check TOptionForm.CLBitems 2 0",
      u"check TOptionForm.CLBitems 3 1",   // no such item
      u"check TOptionForm.CLBitems 1",     // the box's state is missing
      u"check TOptionForm.CLBitems x 1",
  });
  EXPECT_EQ(form.events, (Events{u"出版社=1", u"書名=1", u"出版社=0"}));
  EXPECT_TRUE(form.CLBitems.Checked(0));
  EXPECT_FALSE(form.CLBitems.Checked(2));
  // Three of the seven lines fail, and the errors stand in line order. Repeating a tick is no
  // error, it only raises no event.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find(u"refused"), std::u16string::npos);
  EXPECT_NE(errors[1].find(u"0 or 1 expected"), std::u16string::npos);
  EXPECT_NE(errors[2].find(u"index expected"), std::u16string::npos);
}

TEST_F(DialogsTest, FileDialogsTakeTheScriptsNamesQueuedOrOnTheNextLine) {
  std::vector<std::u16string> errors = Run({
      u"file D:\\BX41LENV\\school 41.txt",
      u"click TOptionForm.Bopen",
      u"click TOptionForm.Bopen",  // nothing queued: cancelled
      u"click TOptionForm.Bsave",
      u"file C:\\out\\report",     // the line after the click answers its dialog
      u"file",
      u"click TOptionForm.Bsave",
  });
  EXPECT_TRUE(errors.empty());
  // The first click uses up the queued name, so the second finds none. The bare `file` line
  // answers the last click with a cancel.
  EXPECT_EQ(form.events, (Events{u"open D:\\BX41LENV\\school 41.txt", u"open cancelled",
                                 u"save C:\\out\\report.csv", u"save cancelled"}));
}

TEST_F(DialogsTest, TheColourDialogIsAnsweredFromTheTestsQueueThenTheScript) {
  ui::HeadlessBackend* headless = ui::Headless(app);
  ASSERT_NE(headless, nullptr);
  headless->QueueColor(0x123456);
  headless->QueueColorCancel();
  // The test's two answers serve the first two clicks, so 00ff80 waits for the third. The bare
  // `color` cancels the fifth click; `color red` is an error and queues nothing, so the sixth is
  // cancelled for want of an answer.
  std::vector<std::u16string> errors = Run({
      u"color 00ff80",
      u"click TOptionForm.Bcolor",  // the test's queue comes first
      u"click TOptionForm.Bcolor",
      u"click TOptionForm.Bcolor",
      u"color #FF0000",
      u"click TOptionForm.Bcolor",
      u"color",
      u"color red",
      u"click TOptionForm.Bcolor",
      u"click TOptionForm.Bcolor",
  });
  EXPECT_EQ(form.events, (Events{u"color 123456", u"color cancelled", u"color 00FF80", u"color FF0000",
                                 u"color cancelled", u"color cancelled"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(u"red"), std::u16string::npos);
}

}  // namespace
