// Conditional search requests: "and", "or", "not", parentheses, and in the
// regular dialect the field selector "n = part" and the comparisons n<v, n>v
// and n==v on search field n. A request is checked and broken into terms
// once; the result is a small tree that the evaluator walks per record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace filora {

// Parts (terms, operator uses, field selectors) one request may hold.
inline constexpr int kMaxRequestParts = 24;

enum class RequestDialect { WholeRecord, Regular };

struct RequestNode {
  enum class Kind { Term, Not, Or, And, Selector, Compare };
  Kind kind = Kind::Term;
  int left = -1;      // Not and Selector: operand; Or, And: left part
  int right = -1;     // Or, And: right part
  char letter = 0;    // Term: its letter in searchTerms
  int field = 0;      // Selector, Compare: the search field number n
  char compare = 0;   // Compare: '<', '>' or '='
  int32_t value = 0;  // Compare: v
};

struct ParsedRequest {
  bool accepted = false;
  std::vector<RequestNode> nodes;  // empty when rejected
  int root = -1;
};

// Checks and breaks up a request already folded to lower case. Sets
// searchTerms 'b'.. and lastTermLetter in the workspace to the request's
// distinct terms; a rejected request leaves lastTermLetter at 'a' (no terms).
ParsedRequest parseRequest(std::string_view request, RequestDialect dialect, int nSearchFields);

// The request written back with every term as its letter and every operator
// use in parentheses, e.g. "(( b )or( c ))"; "" when rejected. For tests and
// for reading a request while debugging.
std::string parsedForm(const ParsedRequest& parsed);

// Blanks-only becomes empty; otherwise blanks at both ends go and A..Z are
// lowered (nothing else changes).
std::string trimLower(std::string_view text);

}  // namespace filora
