/*
 * Runs one whole session from a fresh workspace and console. It sets the default colours, runs
 * start-up and then the main menu loop, which can only be left by an exception. A ProgramExit
 * carries the exit code and report back to the caller.
 */
#include "shell/app.h"

#include <new>

#include "model/workspace.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "screen/primitives.h"
#include "shell/menus.h"
#include "shell/startup.h"

namespace filora {

RunResult runFilora() {
  resetWorkspace();
  platform::resetConsole();
  RunResult result;
  // The nested try lets an exit raised while handling bad_alloc still reach the outer ProgramExit
  // catch.
  try {
    try {
      Workspace& w = ws();
      w.labelColor = 14;
      w.backColor = 0;
      w.textColor = 15;
      startUp();
      platform::wholeScreenWindow();
      setColors(w.textColor, w.backColor);
      platform::clearScreen();
      mainMenuLoop();
    } catch (const std::bad_alloc&) {
      platform::clearFailureNote();  // no file is to blame
      outOfMemoryHandler();
      platform::endProgram(platform::kExitFailure);
    }
  } catch (const platform::ProgramExit& e) {
    result = {e.code, e.report};
  }
  // This is reached only after a ProgramExit; any other exception passes by it.
  exitHandler();
  return result;
}

}  // namespace filora
