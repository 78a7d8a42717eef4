// "Whole Records" and "Selected Fields": each listed record as labelled
// lines, a rule after it, 56 lines to a page under a 5-line header.
#pragma once

#include <string>
#include <string_view>

#include "model/workspace.h"
#include "print/field_choice.h"

namespace filora::print {

// Printer lines that one field takes: its label line when the value starts
// in column 1, and 80 characters a line (62 beside a label).
int fieldLines(FileSlot slot, int field);
// The selected fields' lines and the rule.
int recordLines(FileSlot slot, const FieldSelection& selection);

// Prints the listed records as one job named after `layout`. Printer failures
// show "Printer not Ready" ("Printer Not Ready" for the header after a page
// break) and end the print.
void printRecords(FileSlot slot, const std::string& listTitle, const FieldSelection& selection,
                  int linesPerRecord, std::string_view layout = "Whole Records");

}  // namespace filora::print
