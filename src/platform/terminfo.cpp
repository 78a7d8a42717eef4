/*
 * Loads a terminfo entry by name, without a terminal, and turns each capability the renderer uses
 * into ready bytes. Parameterized capabilities are filled in advance for every screen cell, row,
 * column, forward move, repeat count and colour. Drawing then needs no tiparm. Padding marks are
 * stripped from every string. The terminfo state current before the call is restored on every
 * path.
 */
#include "platform/terminfo.h"

// term.h defines macros with everyday names (lines, columns): it stays in
// this file of its own.
#include <curses.h>
#include <term.h>

#include <cctype>

namespace platform {
namespace {

std::string stringCap(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// A missing capability, or a tiparm failure, gives "".
std::string filled(const std::string& cap, long p1, long p2 = 0) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), p1, p2);
  return s != nullptr ? withoutPadding(s) : std::string();
}

}  // namespace

std::string withoutPadding(const std::string& cap) {
  std::string out;
  for (size_t i = 0; i < cap.size(); ++i) {
    // A padding mark is "$<", digits, '.', '*' or '/', then '>': "ab$<5>c" gives "abc". An empty
    // "$<>" or a mark without '>' is copied as it is.
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      size_t end = i + 2;
      while (end < cap.size() && (std::isdigit(static_cast<unsigned char>(cap[end])) ||
                                  cap[end] == '.' || cap[end] == '*' || cap[end] == '/'))
        ++end;
      if (end < cap.size() && cap[end] == '>' && end > i + 2) {
        i = end;
        continue;
      }
    }
    out += cap[i];
  }
  return out;
}

std::string loadTermCaps(const std::string& term, TermCaps& caps) {
  int error = 0;
  TERMINAL* saved = cur_term;
  // The database only: the file descriptor is not looked at for the size.
  if (setupterm(term.c_str(), -1, &error) != OK) {
    set_curterm(saved);
    return "the terminal type \"" + term + "\" is unknown (no terminfo entry)";
  }
  const std::string cup = stringCap("cup");
  std::string problem;
  if (cup.empty()) {
    problem = "the terminal type \"" + term + "\" cannot move the cursor";
  } else {
    // caps is reset only for a usable type; an entry without cup leaves it untouched.
    caps = TermCaps{};
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenCols; ++c) caps.cup[r * kScreenCols + c] = filled(cup, r, c);
    const std::string hpa = stringCap("hpa"), vpa = stringCap("vpa"), cuf = stringCap("cuf"),
                      rep = stringCap("rep");
    for (int c = 0; c < kScreenCols; ++c) caps.hpa[c] = filled(hpa, c);
    for (int r = 0; r < kScreenRows; ++r) caps.vpa[r] = filled(vpa, r);
    // cuf[0] is never filled: a move of no columns sends nothing.
    for (int n = 1; n < kScreenCols; ++n) caps.cuf[n] = filled(cuf, n);
    // cuf1 replaces the filled "cuf 1" when cuf is missing or cuf1 is shorter.
    if (const std::string cuf1 = withoutPadding(stringCap("cuf1"));
        !cuf1.empty() && (caps.cuf[1].empty() || cuf1.size() < caps.cuf[1].size()))
      caps.cuf[1] = cuf1;
    // rep sends its character first: what follows it repeats the glyph
    // just sent, whatever bytes that glyph took.
    for (int n = 1; n < kScreenCols && !rep.empty(); ++n) {
      // rep is filled with the byte 0x01 as the character and n+1 as the count. Only output that
      // starts with 0x01 and has it nowhere else is kept, with that byte removed. E.g. n = 3 asks
      // for 4 copies: the glyph already sent plus 3 more.
      const std::string r = filled(rep, 1, n + 1);
      if (r.size() > 1 && r[0] == '\x01' && r.find('\x01', 1) == std::string::npos)
        caps.repeat[n] = r.substr(1);
    }
    struct Plain {
      std::string* to;
      const char* name;
    };
    for (const Plain& p : {Plain{&caps.home, "home"},
                           {&caps.cr, "cr"},
                           {&caps.cud1, "cud1"},
                           {&caps.cuu1, "cuu1"},
                           {&caps.cub1, "cub1"},
                           {&caps.clear, "clear"},
                           {&caps.el, "el"},
                           {&caps.sgr0, "sgr0"},
                           {&caps.bold, "bold"},
                           {&caps.blink, "blink"},
                           {&caps.rev, "rev"},
                           {&caps.smacs, "smacs"},
                           {&caps.rmacs, "rmacs"},
                           {&caps.civis, "civis"},
                           {&caps.cnorm, "cnorm"},
                           {&caps.smcup, "smcup"},
                           {&caps.rmcup, "rmcup"},
                           {&caps.bel, "bel"},
                           {&caps.acsc, "acsc"}})
      *p.to = withoutPadding(stringCap(p.name));
    // The line-drawing map is of no use without a way to enter and leave the alternate set.
    if (caps.smacs.empty() || caps.rmacs.empty()) caps.acsc.clear();
    caps.backgroundErase = tigetflag("bce") > 0;
    // Auto-margins without the xenl glitch: writing the bottom-right cell scrolls the screen.
    caps.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    const int colors = tigetnum("colors");
    const std::string setaf = stringCap("setaf"), setab = stringCap("setab");
    if (!setaf.empty() && !setab.empty() && colors >= 8) {
      // Sixteen foreground colours only when the entry has at least 16; backgrounds are always
      // filled for 8.
      caps.colors = colors >= 16 ? ColorMode::kSixteen : ColorMode::kEight;
      for (int c = 0; c < (colors >= 16 ? 16 : 8); ++c) caps.setaf[c] = filled(setaf, c);
      for (int c = 0; c < 8; ++c) caps.setab[c] = filled(setab, c);
    }
  }
  TERMINAL* loaded = set_curterm(saved);
  del_curterm(loaded);
  return problem;
}

}  // namespace platform
