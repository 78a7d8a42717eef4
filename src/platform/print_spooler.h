// One print as one job on the system's print spooler (libcups). The job is
// plain UTF-8 text; its options are cpi=11 and lpi=7, so that a page of 66
// lines and 80 columns fits A4 and Letter within a printer's margins, then
// the user's own options for the destination (lpoptions), then those of
// FILORA_PRINT_OPTIONS ("media=A4 cpi=12"), each winning over the one before.
// Every failure gives the spooler's reason, named after the destination.
#pragma once

#include <string>
#include <string_view>

namespace platform::spooler {

// Creates the job on `destination` ("default": the user's default, found as
// lp finds it) with the title `title` (UTF-8) and starts its document.
bool beginJob(const std::string& destination, const std::string& title, std::string& reason);
bool jobOpen();
// Sends more of the document.
bool writeJob(std::string_view utf8Text, std::string& reason);
// Ends the document: the spooler has the whole job and prints it. True when
// no job was open.
bool finishJob(std::string& reason);

}  // namespace platform::spooler
