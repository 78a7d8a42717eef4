#include "platform/print_spooler.h"

#include <cups/cups.h>

#include <csignal>
#include <cstdlib>

namespace platform::spooler {
namespace {

// A server that does not answer within this time is a printer not ready,
// not a screen that hangs.
constexpr int kServerTimeoutMs = 5000;
constexpr const char* kDefaultDestination = "default";

struct Job {
  http_t* http = nullptr;
  std::string destination;  // as the user named it
  std::string queue;        // its name on the server
  int id = 0;
};
Job job;

int giveUpWaiting(http_t*, void*) {
  return 0;
}

void closeConnection() {
  if (job.http) httpClose(job.http);
  job = Job{};
}

bool fail(std::string& reason, const std::string& why) {
  reason = job.destination + ": " + (why.empty() ? "the print spooler failed" : why);
  closeConnection();
  return false;
}

std::string lastError() {
  return cupsLastErrorString();
}

// Our defaults, then the destination's options as lp adds them (the user's
// lpoptions among them), then FILORA_PRINT_OPTIONS.
int jobOptions(const cups_dest_t& dest, cups_option_t** options) {
  int count = 0;
  count = cupsAddOption("cpi", "11", count, options);
  count = cupsAddOption("lpi", "7", count, options);
  for (int i = 0; i < dest.num_options; ++i)
    count = cupsAddOption(dest.options[i].name, dest.options[i].value, count, options);
  if (const char* extra = std::getenv("FILORA_PRINT_OPTIONS"))
    count = cupsParseOptions(extra, count, options);
  return count;
}

}  // namespace

bool beginJob(const std::string& destination, const std::string& title, std::string& reason) {
  closeConnection();
  job.destination = destination;
  std::signal(SIGPIPE, SIG_IGN);  // a server that goes away is a printer failure
  cupsSetServer(nullptr);         // the usual choice, read afresh for every job
  // libcups gives no reason of its own when the server cannot be reached.
  const std::string atServer = std::string("print server ") + cupsServer() + ": ";
  job.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                          kServerTimeoutMs, nullptr);
  if (!job.http) return fail(reason, atServer + "cannot connect");
  httpSetTimeout(job.http, kServerTimeoutMs / 1000.0, giveUpWaiting, nullptr);
  // A server that takes the connection but does not answer: libcups would
  // look for the destination again on connections of its own, with its own
  // long waits. One question first, on ours.
  if (ipp_t* answer = cupsDoRequest(job.http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"))
    ippDelete(answer);
  else if (cupsLastError() >= IPP_STATUS_ERROR_INTERNAL)
    return fail(reason, atServer + "no answer");

  // "name/instance" as lp takes it; "default" as lp without -d.
  std::string name, instance;
  if (destination != kDefaultDestination) {
    const size_t slash = destination.find('/');
    name = destination.substr(0, slash);
    if (slash != std::string::npos) instance = destination.substr(slash + 1);
  }
  cups_dest_t* dest = cupsGetNamedDest(job.http, name.empty() ? nullptr : name.c_str(),
                                       instance.empty() ? nullptr : instance.c_str());
  if (!dest) return fail(reason, lastError());
  job.queue = dest->name;
  cups_option_t* options = nullptr;
  const int count = jobOptions(*dest, &options);
  cupsFreeDests(1, dest);
  job.id = cupsCreateJob(job.http, job.queue.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (job.id == 0) return fail(reason, lastError());
  if (cupsStartDocument(job.http, job.queue.c_str(), job.id, title.c_str(), CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    const std::string why = lastError();
    // The job has no document: take it off the queue rather than leave it held.
    cupsCancelJob2(job.http, job.queue.c_str(), job.id, 0);
    return fail(reason, why);
  }
  reason.clear();
  return true;
}

bool jobOpen() {
  return job.http != nullptr;
}

bool writeJob(std::string_view text, std::string& reason) {
  if (!job.http) return fail(reason, "no job was begun");
  if (text.empty()) return true;
  if (cupsWriteRequestData(job.http, text.data(), text.size()) == HTTP_STATUS_CONTINUE) return true;
  return fail(reason, lastError());
}

bool finishJob(std::string& reason) {
  if (!job.http) return true;
  if (cupsFinishDocument(job.http, job.queue.c_str()) >= IPP_STATUS_REDIRECTION_OTHER_SITE)
    return fail(reason, lastError());
  closeConnection();
  return true;
}

}  // namespace platform::spooler
