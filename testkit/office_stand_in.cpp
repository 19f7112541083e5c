#include "testkit/office_stand_in.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/proc/spawn.h"

namespace testkit {
namespace {

int LinesOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

}  // namespace

OfficeStandIn::OfficeStandIn(const std::filesystem::path& folder) : folder_(folder) {
  std::filesystem::create_directories(folder_);
  const std::filesystem::path opener = folder_ / "office";
  const auto quoted = [this](const char* name) { return "'" + (folder_ / name).string() + "'"; };
  // The document is opened by reading it, as the office loads it. It ends
  // when let go, and also once its folder is gone or the test that started
  // it has ended (its parent's id no longer there), so that nothing of a
  // test outlives it.
  std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> " << quoted("starts") << "\nif [ -e " << quoted("handover") << " ]; then : < \"$1\"; echo >> " << quoted("ended")
                        << "; exit 0; fi\ni=0\ntaken=\nparent=$PPID\n"
                        << "while [ ! -e " << quoted("go") << " ] && [ -d " << quoted(".") << " ] && "
                        << "kill -0 \"$parent\" 2>/dev/null && [ $i -lt 1200 ]; do\n"
                        << "  if [ -z \"$taken\" ] && [ -e " << quoted("open") << " ]; then : < \"$1\"; taken=1; fi\n"
                        << "  sleep 0.05; i=$((i+1))\ndone\necho >> " << quoted("ended") << " 2>/dev/null\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  proc::SetChildVariable("BX41_OPENER", opener.string());
}

OfficeStandIn::~OfficeStandIn() {
  LetGo();
  // Every start has ended before the test's folder goes.
  for (int i = 0; i < 100 && Ended() < Starts(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  proc::SetChildVariable("BX41_OPENER", std::nullopt);
}

int OfficeStandIn::Starts() const { return LinesOf(folder_ / "starts"); }

void OfficeStandIn::OpenTheDocument() const { std::ofstream(folder_ / "open").close(); }

void OfficeStandIn::HandOver() const { std::ofstream(folder_ / "handover").close(); }

void OfficeStandIn::LetGo() const { std::ofstream(folder_ / "go").close(); }

int OfficeStandIn::Ended() const { return LinesOf(folder_ / "ended"); }

}  // namespace testkit
