/*
 * Walks a ParsedRequest tree recursively from its root for the record now held in fieldValues.
 * Term leaves look up their text in searchTerms by letter and test it as a substring of folded
 * field text. At top level the test covers every defined field; under a selector it covers one
 * search field's run. Comparison leaves read whole numbers from their own search field's run. Node
 * indexes point into parsed.nodes, and an index out of range evaluates false.
 */
#include "search/request_evaluator.h"

#include <algorithm>

#include "screen/primitives.h"
#include "search/continuation_fields.h"
#include "store/key_order.h"
#include "store/store_file.h"

namespace filora {
namespace {

// Search field n and the fields named exactly "same" that go on after it.
struct FieldRun {
  int first = 0;
  // With last below first the default run is empty, so loops over it test nothing and give false.
  int last = -1;
};

FieldRun continuationRun(FileSlot slot, int searchFieldNumber) {
  const Workspace& w = ws();
  const int fields = store::definedFields(slot);
  FieldRun run;
  // searchFields is indexed from 1 by search field number. A number outside it, or a stored field
  // outside 1..fields, leaves the run empty.
  if (searchFieldNumber < 1 || searchFieldNumber >= static_cast<int>(w.searchFields.size()))
    return run;
  run.first = w.searchFields[static_cast<size_t>(searchFieldNumber)];
  if (run.first < 1 || run.first > fields) return run;
  run.last = lastContinuationField(slot, run.first);
  return run;
}

bool termInField(FileSlot slot, int field, const std::string& term) {
  return foldLower(ws().db[slot].fieldValues[field]).find(term) != std::string::npos;
}

bool termInRecord(FileSlot slot, const std::string& term) {
  for (int i = 1; i <= store::definedFields(slot); ++i)
    if (termInField(slot, i, term)) return true;
  return false;
}

bool termInSearchField(FileSlot slot, int selector, const std::string& term) {
  const FieldRun run = continuationRun(slot, selector);
  for (int i = run.first; i <= run.last; ++i)
    if (termInField(slot, i, term)) return true;
  return false;
}

// A text that is no whole number ends the test at once, even when a
// continuation field after it would hold one.
bool compareSearchField(FileSlot slot, const RequestNode& node) {
  const FieldRun run = continuationRun(slot, node.field);
  for (int i = run.first; i <= run.last; ++i) {
    int32_t x = 0;
    // Example: a run holding "abc" then "12" fails here at "abc", so the test is false even when
    // 12 would match.
    if (!parseWholeNumber(trimLower(ws().db[slot].fieldValues[i]), x)) return false;
    // The parser stores n==v with compare '=', so every compare value other than '<' and '>' tests
    // equality.
    const bool holds = node.compare == '<'   ? x < node.value
                       : node.compare == '>' ? x > node.value
                                             : x == node.value;
    if (holds) return true;
  }
  return false;
}

bool evaluateNode(const ParsedRequest& parsed, int at, FileSlot slot, int selector) {
  if (at < 0 || at >= static_cast<int>(parsed.nodes.size())) return false;
  const RequestNode& node = parsed.nodes[static_cast<size_t>(at)];
  switch (node.kind) {
    case RequestNode::Kind::Or:
      return evaluateNode(parsed, node.left, slot, selector) ||
             evaluateNode(parsed, node.right, slot, selector);
    case RequestNode::Kind::And:
      return evaluateNode(parsed, node.left, slot, selector) &&
             evaluateNode(parsed, node.right, slot, selector);
    case RequestNode::Kind::Not:
      return !evaluateNode(parsed, node.left, slot, selector);
    case RequestNode::Kind::Selector:
      // A selector evaluates its operand with its own search field number in place of the current
      // one.
      return evaluateNode(parsed, node.left, slot, node.field);
    case RequestNode::Kind::Compare:
      // A comparison uses its own node.field and ignores any enclosing selector.
      return compareSearchField(slot, node);
    case RequestNode::Kind::Term: {
      // Letter 'a' never holds a term, because letterFor hands out letters from 'b'.
      if (node.letter < 'b' || node.letter > 'z') return false;
      const std::string& term = ws().searchTerms[static_cast<size_t>(node.letter - 'a')];
      // Selector 0 means no enclosing "n = ..." part, so the whole record is searched.
      return selector == 0 ? termInRecord(slot, term) : termInSearchField(slot, selector, term);
    }
  }
  return false;
}

}  // namespace

bool evaluateRequest(const ParsedRequest& parsed, FileSlot slot) {
  if (!parsed.accepted) return false;
  return evaluateNode(parsed, parsed.root, slot, 0);
}

}  // namespace filora
