// The evaluator on one record in fieldValues: terms in any field, terms tied
// to a search field and its continuation fields, and numeric comparisons.
#include "search/request_evaluator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/request_parser.h"
#include "support/fixtures.h"

namespace filora {
namespace {

constexpr RequestDialect kWhole = RequestDialect::WholeRecord;
constexpr RequestDialect kRegular = RequestDialect::Regular;

// Search field 1 is Name (field 1, continued by field 2), 2 is City (field
// 3), 3 is Amount (field 4, continued by field 5). Note (field 6) is no
// search field.
struct Record {
  // The members map in order to fields 1 to 6. They default to empty, so a case lists only the
  // leading ones.
  std::string name{}, nameMore{}, city{}, amount{}, amountMore{}, note{};
};

struct EvalCase {
  // The name given to the parameterized test.
  const char* name;
  std::string request;
  RequestDialect dialect;
  Record record;
  // What evaluateRequest must return for this record.
  bool expected;
};

class RequestEvaluator : public ::testing::TestWithParam<EvalCase> {
 protected:
  void SetUp() override {
    test::fixture::define(0, "People",
                          {{"Name", 20, true},
                           {"same", 20},
                           {"City", 10, true},
                           {"Amount", 10, true},
                           {"same", 10},
                           {"Note", 30}});
    Workspace& w = ws();
    // Search fields 1 to 3 map to fields 1, 3 and 4. Index 0 of searchFields is unused.
    w.searchFieldCount = 3;
    w.searchFields[1] = 1;
    w.searchFields[2] = 3;
    w.searchFields[3] = 4;
  }
  test::fixture::Sandbox box_;
};

TEST_P(RequestEvaluator, DecidesOneRecord) {
  const EvalCase& c = GetParam();
  Workspace& w = ws();
  const Record& r = c.record;
  const std::vector<std::string> values = {r.name,   r.nameMore,   r.city,
                                           r.amount, r.amountMore, r.note};
  // Fills fields 1 to 6 of database 0 from the case's record.
  for (size_t i = 0; i < values.size(); ++i) w.db[0].fieldValues[i + 1] = values[i];
  const ParsedRequest parsed =
      parseRequest(c.request, c.dialect, c.dialect == kRegular ? w.searchFieldCount : 0);
  // Evaluating a rejected parse is covered by its own test, so here a rejection stops the case.
  ASSERT_TRUE(parsed.accepted) << c.request;
  EXPECT_EQ(evaluateRequest(parsed, 0), c.expected);
}

// SelectorOrBothTied is true because "oslo or rome" is tied to City, which holds Oslo, while Rome
// in Name counts for nothing. ComparisonGoesOnToContinuation is true: 50 is not above 100, but the
// continuation's 200 is. ComparisonStopsAtText is false although the continuation holds 200.
// EqualHex holds because $64 is hexadecimal, 6×16 + 4 = 100. EqualOther is false because 1000 ≠
// 100, though SingleEqualsIsText finds "100" inside "1000" as text.
const EvalCase kCases[] = {
    // Whole record: a term is true when it occurs in any field, in any case.
    {"TermInFirstField", "smith", kWhole, {"Smith"}, true},
    {"TermInLastField", "smith", kWhole, {"Adams", "", "", "", "", "ask SMITH"}, true},
    {"TermPartOfWord", "mit", kWhole, {"Mitchell"}, true},
    {"TermAbsent", "smith", kWhole, {"Adams", "", "Oslo"}, false},
    {"OrFirst", "smith or jones", kWhole, {"Smith"}, true},
    {"OrSecond", "smith or jones", kWhole, {"Adams", "", "Jonesville"}, true},
    {"OrNeither", "smith or jones", kWhole, {"Adams", "", "Oslo"}, false},
    {"AndBoth", "smith and oslo", kWhole, {"Smith", "", "Oslo"}, true},
    {"AndOne", "smith and oslo", kWhole, {"Smith", "", "Rome"}, false},
    {"AndNotExcludes", "smith and not jones", kWhole, {"Smith", "", "Jones"}, false},
    {"AndNotKeeps", "smith and not jones", kWhole, {"Smith", "", "Oslo"}, true},
    {"NotAlone", "not smith", kWhole, {"Adams"}, true},
    {"Grouping", "(smith or adams) and oslo", kWhole, {"Adams", "", "Oslo"}, true},
    {"GroupingFalse", "(smith or adams) and oslo", kWhole, {"Brown", "", "Oslo"}, false},
    {"TermWithBlank", "new york", kWhole, {"Bo", "", "New York"}, true},
    {"TermsDoNotSpanFields", "smith oslo", kWhole, {"Smith", "", "Oslo"}, false},
    // Regular: terms tied to a search field and its continuation fields.
    {"SelectorField", "1 = smith", kRegular, {"Smith"}, true},
    {"SelectorContinuation", "1 = smith", kRegular, {"Adams", "Smithers"}, true},
    {"SelectorOtherField", "1 = smith", kRegular, {"Adams", "", "Smith"}, false},
    {"SelectorOrBothTied", "2 = oslo or rome", kRegular, {"Rome", "", "Oslo"}, true},
    {"SelectorOrBothTiedFalse", "2 = oslo or rome", kRegular, {"Rome", "", "Paris"}, false},
    {"TwoSelectors", "(1 = bo) and (2 = oslo)", kRegular, {"Bo", "", "Oslo"}, true},
    {"TwoSelectorsSwapped", "(1 = oslo) and (2 = bo)", kRegular, {"Bo", "", "Oslo"}, false},
    {"SelectorDoesNotReachNonSearchField", "2 = x", kRegular, {"", "", "", "", "", "x"}, false},
    {"TermWithoutSelectorAnyField", "x", kRegular, {"", "", "", "", "", "x"}, true},
    {"NotUnderSelector", "1 = not smith", kRegular, {"Adams", "", "Smith"}, true},
    // Regular: comparisons on a search field.
    {"GreaterTrue", "3>100", kRegular, {"", "", "", "250"}, true},
    {"GreaterFalse", "3>100", kRegular, {"", "", "", "99"}, false},
    {"GreaterText", "3>100", kRegular, {"", "", "", "abc"}, false},
    {"GreaterEmpty", "3>100", kRegular, {"", "", "", ""}, false},
    {"LessNegative", "3<0", kRegular, {"", "", "", "-5"}, true},
    {"LessEqualValue", "3<5", kRegular, {"", "", "", "5"}, false},
    {"EqualPlain", "3==100", kRegular, {"", "", "", "100"}, true},
    {"EqualSign", "3==100", kRegular, {"", "", "", "+100"}, true},
    {"EqualLeadingZero", "3==100", kRegular, {"", "", "", "0100"}, true},
    {"EqualBlanksAround", "3==100", kRegular, {"", "", "", "  100 "}, true},
    {"EqualHex", "3==$64", kRegular, {"", "", "", "100"}, true},
    {"EqualOther", "3==100", kRegular, {"", "", "", "1000"}, false},
    {"SingleEqualsIsText", "3=100", kRegular, {"", "", "", "1000"}, true},
    {"ComparisonGoesOnToContinuation", "3>100", kRegular, {"", "", "", "50", "200"}, true},
    {"ComparisonStopsAtText", "3>100", kRegular, {"", "", "", "abc", "200"}, false},
    {"ComparisonWithAnd", "(3>100) and (1 = smith)", kRegular, {"Smith", "", "", "150"}, true},
    {"ComparisonOnNameField", "1<10", kRegular, {"7"}, true},
};
// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(Records, RequestEvaluator, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RequestEvaluatorRejected, ARejectedRequestIsFalseForEveryRecord) {
  test::fixture::Sandbox box;
  test::fixture::define(0, "People", {{"Name", 20}});
  // Field 1 holds "a", so an accepted request "a" would be true. Only the rejection makes the
  // result false.
  ws().db[0].fieldValues[1] = "a";
  const ParsedRequest parsed = parseRequest("a or", kWhole, 0);
  ASSERT_FALSE(parsed.accepted);
  EXPECT_FALSE(evaluateRequest(parsed, 0));
  // Negated, a rejected request is still false.
  EXPECT_FALSE(evaluateRequest(parseRequest("not (a", kWhole, 0), 0));
}

}  // namespace
}  // namespace filora
