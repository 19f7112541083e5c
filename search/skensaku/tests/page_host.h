// A form holding only the page of other schools, as the detail dialog's
// sheet does, for the page's tests in both views.
#pragma once
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "search/skensaku/other_schools_page.h"

namespace search::skensaku {

class TPageHost : public ui::Form {
 public:
  TPageHost(ui::Application& app, SharingState& sharing)
      : ui::Form(app, u"TPageHost"),
        page(Placed(), CBtiiki, SGdata, [&sharing]() -> SharingState& { return sharing; }) {
    SetBounds(0, 0, 800, 520);
    sheet.SetBounds(0, 0, 780, 480);
  }
  // The dialog's own controls of the page, laid out before the page's.
  ui::Panel& Placed() {
    CBtiiki.SetBounds(92, 10, 200, 24);
    SGdata.SetBounds(10, 64, 386, 290);
    constexpr int kWidths[] = {47, 151, 69, 53, 40, 60, 60, 60, 60, 60};
    SGdata.SetColCount(10);
    for (int c = 0; c < 10; ++c) SGdata.SetColWidth(c, kWidths[c]);
    return sheet;
  }
  ui::Panel sheet{this, u"TSweb"};
  ui::ComboBox CBtiiki{&sheet, u"CBtiiki"};
  ui::StringGrid SGdata{&sheet, u"SGdata"};
  OtherSchoolsPage page;
};

}  // namespace search::skensaku
