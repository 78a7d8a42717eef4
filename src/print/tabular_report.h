// "Tabular  Report": one line per listed record, the chosen fields in
// columns under a heading of their names; 51 records a page.
#pragma once

#include <string>
#include <vector>

#include "model/workspace.h"
#include "print/field_choice.h"

namespace filora::print {

struct ReportColumn {
  int field = 0;
  int start = 0;  // printer column, from 0
};

// A column is as wide as the larger of the field's width and its name, plus 2.
std::vector<ReportColumn> reportColumns(FileSlot slot, const FieldSelection& selection);
int reportWidth(FileSlot slot, const FieldSelection& selection);
// The last column's two blanks are not printed: up to 82 fits on 80 columns.
inline constexpr int kWidestReport = 82;

// A whole number right-aligned in min(width, 11) columns; other texts as they are.
std::string alignedReportValue(const std::string& text, int width);

// "Line too wide" when the columns do not fit; otherwise prints the report.
void printTabularReport(FileSlot slot, const FieldSelection& selection);

}  // namespace filora::print
