/*
 * Reads TERM, loads its terminfo entry for the terminal on fd and looks for the cursor-address
 * capability (cup). It returns a message for an unset TERM, an unknown type or a type without cup,
 * and "" otherwise. The terminfo state that was current before is restored on every path.
 */
#include "platform/terminal_check.h"

// term.h defines macros with everyday names (lines, columns): it stays in
// this file of its own.
#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace platform {

std::string terminalProblem(int fd) {
  const char* env = std::getenv("TERM");
  const std::string name = env != nullptr ? env : "";
  if (name.empty()) return "TERM is not set; set it to the type of your terminal";
  int error = 0;
  TERMINAL* saved = cur_term;
  if (setupterm(name.c_str(), fd, &error) != OK) {
    set_curterm(saved);
    return "the terminal type \"" + name + "\" is unknown (no terminfo entry)";
  }
  char cup[] = "cup";
  const char* move = tigetstr(cup);
  // tigetstr returns (char*)-1 for a name that is not a string capability and null for one the
  // entry lacks; either means no cup.
  const bool canMove = move != nullptr && move != reinterpret_cast<char*>(-1);
  // set_curterm returns the terminal it replaces, the one loaded here, which is freed only once
  // cur_term points back at the saved one.
  TERMINAL* probe = set_curterm(saved);
  del_curterm(probe);
  if (!canMove)
    return "the terminal type \"" + name +
           "\" cannot move the cursor; the screen needs a terminal that can (set TERM to "
           "its type, for example xterm-256color)";
  return {};
}

}  // namespace platform
