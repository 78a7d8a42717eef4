// The files of a change as filora-data sees them.
//
// filora-data export and check read beside a running filora: they take the
// change lock for reading, so they see the files as some change left them,
// never half way through one. Import needs the directory to itself.
#pragma once

#include <string>
#include <vector>

#include "platform/dir_lock.h"

namespace filora::data {

// Takes what the command needs: the directory's lock, or for a reader
// beside a running filora the change lock for reading. "" once it holds
// them, or why not (platform::kFilesInUse for an import beside filora).
std::string lockForCommand(bool reader, platform::DirLock& directory,
                           platform::ChangeLock& changes);

// The journals and temporary files there that a cut-short change left.
// Beside a running filora its temporaries belong to the change it is
// making, so only journals count then (none is there while readers hold
// the change lock, unless a crash left it).
std::vector<std::string> leftoverChangeFiles();

// True when a regular file is under the name (or, with followLinks, a
// symlink leads to one). When that cannot be told (the look-up fails), the
// I/O-failure handler ends the program.
bool regularFileThere(const std::string& name, bool followLinks = false);

// A check's line for a leftover change file: the journal that cannot be
// finished, why, and what the user can do; or that filora finishes or
// undoes it when it starts.
std::string leftoverProblem(const std::string& name);

}  // namespace filora::data
