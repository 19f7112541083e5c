// Filling a shown list box and a shown grid under the Qt view (offscreen):
// rows added one by one against the same rows in one batch (SetItems, or
// BeginUpdate/EndUpdate for the grid), at 1,000, 10,000 and 100,000 rows.
// Each one-by-one fill is reported per row and as a ratio to the batch's
// per-row cost; the last line compares the per-row cost at the largest size
// with the smallest (linear adds keep it near 1).
//
//   QT_QPA_PLATFORM=offscreen bench_list_fill [largest, default 100000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui_qt/run_program.h"
#include "tools/bench/bench_clock.h"

namespace {

class TFillForm : public ui::Form {
 public:
  explicit TFillForm(ui::Application& app) : ui::Form(app, u"TFillForm") {
    SetBounds(0, 0, 900, 600);
    LBrows.SetBounds(8, 8, 300, 500);
    SGrows.SetBounds(320, 8, 560, 500);
    SGrows.SetColCount(3);
    SGrows.SetRowCount(1);
  }
  ui::ListBox LBrows{this, u"LBrows"};
  ui::StringGrid SGrows{this, u"SGrows"};
};

std::u16string Row(int i) {
  std::string s = "書名 " + std::to_string(i);
  return std::u16string(s.begin(), s.end());
}

using bench::Seconds;

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int largest = argc > 1 ? std::atoi(argv[1]) : 100000;
  int qtArgc = 1;
  ui::Application app(ui_qt::MakeQtBackend(qtArgc, argv));
  auto& form = app.CreateForm<TFillForm>();
  form.Show();
  app.ProcessMessages();

  std::printf("%-8s %-6s %14s %14s %8s\n", "rows", "what", "one by one/row", "batch/row", "ratio");
  double firstList = 0, firstGrid = 0, lastList = 0, lastGrid = 0, tenList = 0, tenGrid = 0;
  for (int n = 1000; n <= largest; n *= 10) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < n; ++i) texts.push_back(Row(i));

    form.LBrows.ClearItems();
    app.ProcessMessages();
    double listOne = Seconds([&] {
      for (int i = 0; i < n; ++i) form.LBrows.AddItem(texts[i]);
      app.ProcessMessages();
    });
    form.LBrows.ClearItems();
    app.ProcessMessages();
    double listBatch = Seconds([&] {
      form.LBrows.SetItems(texts);
      app.ProcessMessages();
    });

    form.SGrows.SetRowCount(1);
    app.ProcessMessages();
    double gridOne = Seconds([&] {
      for (int i = 0; i < n; ++i) {
        form.SGrows.SetRowCount(i + 2);
        form.SGrows.SetRowCells(i + 1, {std::u16string(1, u'0' + i % 10), texts[i], u"著者"});
      }
      app.ProcessMessages();
    });
    form.SGrows.SetRowCount(1);
    app.ProcessMessages();
    double gridBatch = Seconds([&] {
      form.SGrows.BeginUpdate();
      form.SGrows.SetRowCount(n + 1);
      for (int i = 0; i < n; ++i) form.SGrows.SetRowCells(i + 1, {std::u16string(1, u'0' + i % 10), texts[i], u"著者"});
      form.SGrows.EndUpdate();
      app.ProcessMessages();
    });

    auto line = [n](const char* what, double one, double batch) {
      std::printf("%-8d %-6s %12.2fus %12.2fus %8.1f   (batch %.3fs)\n", n, what, one / n * 1e6, batch / n * 1e6,
                  one / batch, batch);
    };
    line("list", listOne, listBatch);
    line("grid", gridOne, gridBatch);
    if (n == 1000) firstList = listOne / n, firstGrid = gridOne / n;
    if (n == 10000) tenList = listOne / n, tenGrid = gridOne / n;
    lastList = listOne / n;
    lastGrid = gridOne / n;
  }
  // Fixed costs hide in the smallest size: the rise from 10,000 rows on is
  // what a long list pays per row.
  std::printf("one by one, per row: list %.2f / %.2f / %.2f us, grid %.2f / %.2f / %.2f us at 1,000 / 10,000 / %d\n",
              firstList * 1e6, tenList * 1e6, lastList * 1e6, firstGrid * 1e6, tenGrid * 1e6, lastGrid * 1e6, largest);
  std::printf("per-row cost at the largest size / at 1000 rows: list %.2f, grid %.2f\n", lastList / firstList,
              lastGrid / firstGrid);
  if (tenList > 0) {
    std::printf("per-row cost at the largest size / at 10000 rows: list %.2f, grid %.2f\n", lastList / tenList,
                lastGrid / tenGrid);
  }
  return 0;
}
