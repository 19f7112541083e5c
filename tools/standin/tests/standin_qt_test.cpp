// The launcher stand-in under the Qt view: while a menu it started runs,
// its window is serviced (paints, timers run) and a click on its buttons
// is refused, not held until the menu ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/proc/spawn.h"
#include "platform/text/unicode.h"
#include "testkit/qt_view.h"
#include "tools/standin/standin_form.h"

namespace standin {
namespace {

namespace sfs = std::filesystem;

TEST(StandinWait, TheWindowIsServicedAndRefusesClicksWhileAMenuRuns) {
  // The school settings program: a script that runs a little while.
  const sfs::path dir = sfs::temp_directory_path() / ("bx41_standin_" + std::to_string(::getpid()));
  sfs::create_directories(dir);
  const sfs::path program = dir / "bx41school";
  std::ofstream(program) << "#!/bin/sh\nsleep 0.6\n";
  sfs::permissions(program, sfs::perms::owner_all);
  const sfs::path before = sfs::current_path();
  sfs::current_path(dir);
  std::vector<std::string> started;
  proc::SetSpawnObserver([&](proc::LaunchMode, std::u16string_view p, std::u16string_view) {
    started.push_back(text::ToUtf8(p));
  });

  auto app = testkit::MakeQtApplication();
  auto& form = app->CreateForm<TMainForm>(std::u16string(u"bx41category"), std::u16string(u"9"));
  form.Show();
  QWidget* top = testkit::QtWindow("TMainForm");
  ASSERT_NE(top, nullptr);
  QCoreApplication::processEvents();
  auto* system = top->findChild<QPushButton*>("B15");
  ASSERT_NE(system, nullptr);
  bool looked = false;
  QTimer::singleShot(200, [&] {
    looked = true;
    EXPECT_TRUE(form.Waiting());
    EXPECT_FALSE(system->isEnabled());
    QTest::mouseClick(system, Qt::LeftButton);
  });
  form.StartMenu(14);
  EXPECT_TRUE(looked) << "no event ran while the menu ran";
  EXPECT_FALSE(form.Waiting());
  EXPECT_TRUE(system->isEnabled());
  QCoreApplication::processEvents();
  EXPECT_EQ(started, (std::vector<std::string>{"bx41school.exe"})) << "the click during the wait is not held";

  proc::SetSpawnObserver(nullptr);
  app.reset();
  sfs::current_path(before);
  sfs::remove_all(dir);
}

}  // namespace
}  // namespace standin
