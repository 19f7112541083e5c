// A step that writes many files (users, loan states, histories) writes each
// whole through a temporary and a rename, as always, but without a flush of
// its own: its rewrites are the step's batch's (batch.Write), its appends
// and records in place are written at once, and the batch's close syncs the
// drive once, settling them all. A writer killed half-way still leaves only
// whole files; its marker, written after the step, is then missing and the
// rerun redoes the step.
//
// A step that appends one list (new arrivals) has it synced on its own
// (ListSettled): the list's data and its folder's entry, cheaper than a
// sync of the whole drive, which waits for every other writer's data too.
#pragma once
#include <string_view>
#include <utility>

#include "convert/core/steps.h"
#include "platform/fs/durability.h"
#include "platform/fs/files.h"
#include "platform/fs/write_batch.h"

namespace convert {

// The step's batch (write_batch.h): opened here, handed to the step for its
// rewrites, closed here before the caller writes the step's marker. The
// data drive is settled whole at the close.
template <typename F>
StepResult Settled(F&& step) {
  fs::WriteBatch batch;
  batch.Settles(u"\\");
  StepResult r = std::forward<F>(step)(batch);
  const int rc = batch.Close();
  // Files the drive could not settle are a step not done.
  if (rc != fs::kOk && !r.failed) r = {rc, true};
  return r;
}

template <typename F>
StepResult ListSettled(std::u16string_view list, F&& step) {
  StepResult r = std::forward<F>(step)();
  if (r.failed || !fs::FileExists(list)) return r;
  const std::u16string_view folder = list.substr(0, list.rfind(u'\\'));
  if (fs::SyncFile(list) != fs::kOk || fs::SyncFolder(folder) != fs::kOk) r = {fs::kIoError, true};
  return r;
}

}  // namespace convert
