/*
 * Chooses the locks a filora-data command takes and finds the files an interrupted change left
 * behind. lockForCommand records in besideFilora whether a reader runs next to a running filora.
 * leftoverChangeFiles reads that flag to choose between journals only and every change file, so it
 * depends on lockForCommand having run first.
 */
#include "data/change_files.h"

#include "model/workspace.h"
#include "platform/files.h"
#include "platform/program_exit.h"
#include "store/commit.h"

namespace filora::data {
namespace {

// Set by lockForCommand. True only for a reader that found the directory held by filora.
bool besideFilora = false;

}  // namespace

std::string lockForCommand(bool reader, platform::DirLock& directory,
                           platform::ChangeLock& changes) {
  besideFilora = false;
  const std::string refusal = platform::lockCurrentDirectory(directory);
  // Any refusal ends an import. A reader gives up too, unless the refusal is kFilesInUse.
  if (!refusal.empty() && (!reader || refusal != platform::kFilesInUse)) return refusal;
  besideFilora = !refusal.empty();
  // With the directory to itself, no change can start while it reads.
  return besideFilora ? platform::lockChanges(changes, platform::ChangeLockMode::kRead)
                      : std::string();
}

bool regularFileThere(const std::string& name, bool followLinks) {
  std::string reason;
  bool regular = false;
  const platform::Presence p = platform::probeName(name, reason, &regular, followLinks);
  if (p == platform::Presence::kUnknown) {
    // It cannot be told: a failure like any other file operation's.
    ws().lastIoError = platform::kIoReadError;
    platform::runIoFailureHandler();
  }
  // A name that is there but is not a regular file counts as absent.
  return p != platform::Presence::kAbsent && regular;
}

std::vector<std::string> leftoverChangeFiles() {
  std::vector<std::string> names;
  for (const std::string& name : besideFilora ? store::journalNames() : store::changeFileNames())
    if (regularFileThere(name)) names.push_back(name);
  return names;
}

std::string leftoverProblem(const std::string& name) {
  const store::RecoveryResult r = store::checkInterruptedChange(name);
  if (!r.ok) return name + ": cannot be finished: " + r.advice();
  return name +
         ": left by an interrupted change (filora finishes or undoes it when it starts here)";
}

}  // namespace filora::data
