/*
 * Holds the state behind a program's end: endProgram and runtimeError throw ProgramExit for main()
 * to catch, noteFailure keeps only the latest failure for failureNote, and a flag records a
 * termination request until cleared.
 */
#include "platform/program_exit.h"

#include <atomic>
#include <csignal>
#include <cstring>

namespace platform {
namespace {
// A volatile sig_atomic_t, so a signal handler may set it through noteTerminationRequest.
volatile std::sig_atomic_t terminationFlag = 0;
IoFailureHandler ioFailureHandler = nullptr;
std::string lastFailure;
}  // namespace

void setIoFailureHandler(IoFailureHandler handler) {
  ioFailureHandler = handler;
}

void runIoFailureHandler() {
  if (ioFailureHandler) ioFailureHandler();
}

void endProgram(int code) {
  throw ProgramExit{code, {}};
}

void runtimeError(int code, const std::string& what) {
  throw ProgramExit{code, "Runtime error " + std::to_string(code) + ": " + what};
}

void noteFailure(const std::string& file, const std::string& reason) {
  // With an empty file name the note is the reason alone.
  lastFailure = file.empty() ? reason : file + ": " + reason;
}

void noteFailureErrno(const std::string& file, int err) {
  noteFailure(file, std::strerror(err));
}

std::string failureNote() {
  return lastFailure;
}

void clearFailureNote() {
  lastFailure.clear();
}

void noteTerminationRequest() {
  terminationFlag = 1;
}
bool terminationRequested() {
  return terminationFlag != 0;
}
void clearTerminationRequest() {
  terminationFlag = 0;
}

}  // namespace platform
