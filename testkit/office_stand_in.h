// An opener that stands in for the office suite in the print-wait tests
// (BX41_OPENER): it notes each start, opens the document it is given once
// the test lets it (as an office that is up loads it, its macros blocked:
// no mark), and runs until the test lets it go, as an office that it
// started itself runs. It ends with its test: once its folder is gone or
// the test's process has ended, and at most after a minute; the end of the
// stand-in waits for every start to end.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace testkit {

class OfficeStandIn {
 public:
  // The stand-in's files in `folder`; BX41_OPENER names it until the end.
  explicit OfficeStandIn(const std::filesystem::path& folder);
  ~OfficeStandIn();
  OfficeStandIn(const OfficeStandIn&) = delete;
  OfficeStandIn& operator=(const OfficeStandIn&) = delete;

  // How many times it was started.
  int Starts() const;
  // From now on each start opens its document (at once, for a later start).
  void OpenTheDocument() const;
  // From now on each start opens its document and ends at once, as the
  // opener does that hands the document to an office already running.
  void HandOver() const;
  // From now on each start is the office's first start on a new profile:
  // a process named as the office's (soffice.bin, with the stand-in's
  // folder for HOME, as the programs started from here get it until the
  // end) works for `workMs` and then opens the document (its load), as the
  // office does after its own checks and its restart. Its work uses a
  // processor; with `typeFirst` it opens the document at once instead, as
  // the office finds its type, and holds it open while it waits, using
  // none (the office's checks draw through the X server). `programEnds`:
  // the start itself ends a moment after, as the office's program does
  // that found an office starting, else it runs on.
  void FirstStart(int workMs, bool typeFirst, bool programEnds);
  // How many first starts have opened their document after their work.
  int Loaded() const;
  // Every start ends.
  void LetGo() const;
  // How many starts have ended.
  int Ended() const;

 private:
  std::filesystem::path folder_;
  bool homeSet_ = false;
  std::optional<std::string> home_;  // the programs' HOME before FirstStart
};

}  // namespace testkit
