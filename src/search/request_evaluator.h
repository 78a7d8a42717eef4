// Evaluates a parsed search request on the record whose fields 1..fieldCount
// are in fieldValues[slot]. Terms are substring tests on folded field texts.
#pragma once

#include "model/workspace.h"
#include "search/request_parser.h"

namespace filora {

// "or" and "and" stop at their first decisive part. A rejected request is
// false for every record.
bool evaluateRequest(const ParsedRequest& parsed, FileSlot slot);

}  // namespace filora
