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
  // test outlives it. On a first start it leaves the work to a process of
  // the office's name, and may end itself a moment later.
  std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> " << quoted("starts") << "\nif [ -e " << quoted("handover") << " ]; then : < \"$1\"; echo >> " << quoted("ended")
                        << "; exit 0; fi\ni=0\ntaken=\nparent=$PPID\n"
                        << "if [ -e " << quoted("firststart") << " ]; then\n"
                        << "  read work peek ends < " << quoted("firststart") << "\n"
                        << "  " << quoted("soffice.bin") << " \"$1\" \"$parent\" \"$work\" \"$peek\" &\n"
                        << "  if [ \"$ends\" = 1 ]; then sleep 0.3; echo >> " << quoted("ended") << "; exit 0; fi\n"
                        << "fi\n"
                        << "while [ ! -e " << quoted("go") << " ] && [ -d " << quoted(".") << " ] && "
                        << "kill -0 \"$parent\" 2>/dev/null && [ $i -lt 1200 ]; do\n"
                        << "  if [ -z \"$taken\" ] && [ -e " << quoted("open") << " ]; then : < \"$1\"; taken=1; fi\n"
                        << "  sleep 0.05; i=$((i+1))\ndone\necho >> " << quoted("ended") << " 2>/dev/null\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // The office's process on a first start: arguments the document, the
  // test's process, the work's milliseconds and 1 to find the document's
  // type first. It works with no other sign than the processor time it
  // uses, or waits with the document held open, then opens the document
  // (its load) and runs on.
  const std::filesystem::path worker = folder_ / "soffice.bin";
  const std::string working =
      "[ \"$(date +%s%3N)\" -lt \"$end\" ] && [ ! -e " + quoted("go") + " ] && [ -d " + quoted(".") +
      " ] && kill -0 \"$2\" 2>/dev/null";
  std::ofstream(worker) << "#!/bin/sh\necho >> " << quoted("workers") << "\nend=$(( $(date +%s%3N) + $3 ))\n"
                        << "if [ \"$4\" = 1 ]; then\n  exec 3< \"$1\"\n  while " << working
                        << "; do sleep 0.05; done\n  : < \"$1\"; exec 3<&-\nelse\n  while " << working
                        << "; do\n    n=0; while [ $n -lt 2000 ]; do n=$((n+1)); done\n  done\n  : < \"$1\"\nfi\n"
                        << "echo >> " << quoted("loaded") << " 2>/dev/null\ni=0\n"
                        << "while [ ! -e " << quoted("go") << " ] && [ -d " << quoted(".") << " ] && "
                        << "kill -0 \"$2\" 2>/dev/null && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                        << "echo >> " << quoted("workers_ended") << " 2>/dev/null\n";
  std::filesystem::permissions(worker, std::filesystem::perms::owner_all);
  proc::SetChildVariable("BX41_OPENER", opener.string());
}

OfficeStandIn::~OfficeStandIn() {
  LetGo();
  // Every start has ended before the test's folder goes.
  for (int i = 0; i < 100 && (Ended() < Starts() || LinesOf(folder_ / "workers_ended") < LinesOf(folder_ / "workers"));
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  proc::SetChildVariable("BX41_OPENER", std::nullopt);
  if (homeSet_) proc::SetChildVariable("HOME", home_);
}

int OfficeStandIn::Starts() const { return LinesOf(folder_ / "starts"); }

void OfficeStandIn::OpenTheDocument() const { std::ofstream(folder_ / "open").close(); }

void OfficeStandIn::HandOver() const { std::ofstream(folder_ / "handover").close(); }

void OfficeStandIn::FirstStart(int workMs, bool typeFirst, bool programEnds) {
  // The office's profile is the stand-in's own, so that no other test's
  // office processes count as this one's at work.
  if (!homeSet_) home_ = proc::ChildVariable("HOME");
  homeSet_ = true;
  proc::SetChildVariable("HOME", folder_.string());
  std::ofstream(folder_ / "firststart") << workMs << ' ' << (typeFirst ? 1 : 0) << ' ' << (programEnds ? 1 : 0)
                                         << '\n';
}

int OfficeStandIn::Loaded() const { return LinesOf(folder_ / "loaded"); }

void OfficeStandIn::LetGo() const { std::ofstream(folder_ / "go").close(); }

int OfficeStandIn::Ended() const { return LinesOf(folder_ / "ended"); }

}  // namespace testkit
