// The request parser: which requests are accepted, how they are grouped
// (the parsed form with terms as letters), and which terms they hold.
#include "search/request_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "model/workspace.h"

namespace filora {
namespace {

constexpr RequestDialect kWhole = RequestDialect::WholeRecord;
constexpr RequestDialect kRegular = RequestDialect::Regular;

struct ParseCase {
  // The name given to the parameterized test.
  const char* name;
  std::string request;
  RequestDialect dialect;
  // parsedForm's output, in which terms appear as letters.
  std::string form;                // "" when rejected
  std::vector<std::string> terms;  // letters 'b'.. in order
};

// Letter 'a' is never a term slot, so collecting starts at 'b' and runs to lastTermLetter. The
// result is empty when lastTermLetter is 'a'.
std::vector<std::string> termsHeld() {
  std::vector<std::string> terms;
  for (char letter = 'b'; letter <= ws().lastTermLetter; ++letter)
    terms.push_back(ws().searchTerms[letter - 'a']);
  return terms;
}

class RequestParser : public ::testing::TestWithParam<ParseCase> {
 protected:
  // Resetting before each case keeps letters from earlier cases from carrying over.
  void SetUp() override { resetWorkspace(); }
};

TEST_P(RequestParser, AcceptsGroupsAndCollectsTerms) {
  const ParseCase& c = GetParam();
  // Three search fields in the regular dialect; none in the whole-record one.
  const int nSearchFields = c.dialect == kRegular ? 3 : 0;
  const ParsedRequest parsed = parseRequest(c.request, c.dialect, nSearchFields);
  // A request is accepted exactly when a form is expected.
  EXPECT_EQ(parsed.accepted, !c.form.empty());
  EXPECT_EQ(parsedForm(parsed), c.form);
  if (c.form.empty()) {
    // A rejection leaves lastTermLetter at 'a' and no nodes, so no stale term survives it.
    EXPECT_EQ(ws().lastTermLetter, 'a');
    EXPECT_TRUE(parsed.nodes.empty());
  } else {
    EXPECT_EQ(termsHeld(), c.terms);
  }
}

// Each group in the form is parenthesized and each term padded with blanks. "a or b and c" gives (
// b or( c and d )): "and" binds tighter, and letters follow the order of appearance. "order",
// "band", "nothing", "cannot" and "orange" hold operator words yet stay single terms, so operators
// match only as whole words. A repeated term reuses its first letter.
const ParseCase kWholeRecordCases[] = {
    {"Term", "smith", kWhole, " b ", {"smith"}},
    {"Or", "smith or jones", kWhole, "( b or c )", {"smith", "jones"}},
    {"AndNot", "smith and not jones", kWhole, "( b and(not  c ))", {"smith", "jones"}},
    {"ParenthesizedTerm", "(smith)", kWhole, " b ", {"smith"}},
    {"DoubleParentheses", "((smith))", kWhole, " b ", {"smith"}},
    {"BlanksAroundTerm", "  smith  ", kWhole, " b ", {"smith"}},
    {"TermWithBlanks", "new york", kWhole, " b ", {"new york"}},
    {"OrBindsLooserThanAnd", "a or b and c", kWhole, "( b or( c and d ))", {"a", "b", "c"}},
    {"AndBeforeOrWhenGrouped", "(a or b) and c", kWhole, "(( b or c )and d )", {"a", "b", "c"}},
    {"LeftmostOrFirst", "a or b or c", kWhole, "( b or( c or d ))", {"a", "b", "c"}},
    {"OperatorTouchingParentheses", "(a)or(b)", kWhole, "( b or c )", {"a", "b"}},
    {"Order", "order", kWhole, " b ", {"order"}},
    {"Band", "band", kWhole, " b ", {"band"}},
    {"Nothing", "nothing", kWhole, " b ", {"nothing"}},
    {"Cannot", "cannot", kWhole, " b ", {"cannot"}},
    {"Orange", "orange", kWhole, " b ", {"orange"}},
    {"NotAtStart", "not a", kWhole, "(not  b )", {"a"}},
    {"NotBeforeParenthesis", "not(a)", kWhole, "(not  b )", {"a"}},
    {"NotNot", "not not a", kWhole, "(not (not  b ))", {"a"}},
    {"RepeatedTermSharesLetter", "a or b or a", kWhole, "( b or( c or b ))", {"a", "b"}},
    {"UppercaseInsideParensLowered", "(Smith)", kWhole, " b ", {"smith"}},
    // Rejections.
    {"Empty", "", kWhole, "", {}},
    {"Blanks", "   ", kWhole, "", {}},
    {"EmptyParentheses", "()", kWhole, "", {}},
    {"BlankInParentheses", "( )", kWhole, "", {}},
    {"UnclosedParenthesis", "(a", kWhole, "", {}},
    {"UnopenedParenthesis", "a)", kWhole, "", {}},
    {"ClosedBeforeOpened", ")a(", kWhole, "", {}},
    {"NotInsideTerm", "a not b", kWhole, "", {}},
    {"NotAtEnd", "a not", kWhole, "", {}},
    {"OnlyNot", "not", kWhole, "", {}},
    {"OnlyOr", "or", kWhole, "", {}},
    {"OrWithoutLeft", "or a", kWhole, "", {}},
    {"OrWithoutRight", "a or", kWhole, "", {}},
    {"AndWithoutRight", "a and", kWhole, "", {}},
    {"AndThenNotWithoutOperand", "a and not", kWhole, "", {}},
    {"OrBeforeParenthesisAtStart", "or(a)", kWhole, "", {}},
    {"ParenthesisInsideTerm", "a (b)", kWhole, "", {}},
    {"TwoGroupsWithoutOperator", "(a)(b)", kWhole, "", {}},
    {"EmptyGroupInOr", "a or ()", kWhole, "", {}},
    {"ComparisonInWholeRecord", "3>100", kWhole, "", {}},
    {"EqualsInWholeRecord", "a=b", kWhole, "", {}},
};
// Each case is named by its name field.
INSTANTIATE_TEST_SUITE_P(WholeRecord, RequestParser, ::testing::ValuesIn(kWholeRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A selector "n =" ties everything to its right, "or" included, to search field n. n must be 1 to
// 3 here, and "001" is rejected although its value is 1. Comparisons stay single terms such as
// "3>100", using only '<', '>' or '=='. A single '=' is a selector, so "3=100" ties the text "100"
// to field 3.
const ParseCase kRegularCases[] = {
    {"Selector", "2 = smith", kRegular, "(2 =  b )", {"smith"}},
    {"SelectorWithoutBlanks", "2=smith", kRegular, "(2 =  b )", {"smith"}},
    {"SelectorTiesBothTerms",
     "2 = smith or jones",
     kRegular,
     "(2 = ( b or c ))",
     {"smith", "jones"}},
    {"TwoGroupedSelectors",
     "(2 = smith) or (3 = jones)",
     kRegular,
     "((2 =  b )or(3 =  c ))",
     {"smith", "jones"}},
    {"ParenthesizedSelectorNumber", "(1) = a", kRegular, "(1 =  b )", {"a"}},
    {"SelectorOverGroup", "2 = (a and not b)", kRegular, "(2 = ( b and(not  c )))", {"a", "b"}},
    {"TermWithoutSelector", "oslo", kRegular, " b ", {"oslo"}},
    {"Greater", "3>100", kRegular, " b ", {"3>100"}},
    {"Less", "1<-5", kRegular, " b ", {"1<-5"}},
    {"EqualNumber", "3==100", kRegular, " b ", {"3==100"}},
    {"HexValue", "3>$ff", kRegular, " b ", {"3>$ff"}},
    {"SingleEqualsIsText", "3=100", kRegular, "(3 =  b )", {"100"}},
    {"GroupedComparisonAndSelector",
     "(3>100) and (1 = a)",
     kRegular,
     "( b and(1 =  c ))",
     {"3>100", "a"}},
    // Rejections.
    {"SelectorBindsLoosest", "3>100 and 1 = a", kRegular, "", {}},
    {"SelectorsDoNotNest", "1 = 2 = a", kRegular, "", {}},
    {"SecondSelectorInsidePart", "2 = smith or 3 = jones", kRegular, "", {}},
    {"SelectorAtStart", "=smith", kRegular, "", {}},
    {"SelectorAtEnd", "smith =", kRegular, "", {}},
    {"SelectorNotANumber", "x = a", kRegular, "", {}},
    {"SelectorNumberTooLong", "001 = a", kRegular, "", {}},
    {"SelectorZero", "0 = a", kRegular, "", {}},
    {"SelectorAboveSearchFields", "4 = a", kRegular, "", {}},
    {"LessOrEqual", "3<=100", kRegular, "", {}},
    {"GreaterOrEqual", "3>=100", kRegular, "", {}},
    {"ComparisonFieldZero", "0<5", kRegular, "", {}},
    {"ComparisonFieldTooHigh", "4>5", kRegular, "", {}},
    {"ComparisonUnderSelector", "2 = 3>1", kRegular, "", {}},
    {"ComparisonStartsWithMark", "<5", kRegular, "", {}},
    {"ComparisonEndsWithMark", "3<", kRegular, "", {}},
    {"ComparisonValueNotNumber", "3<x", kRegular, "", {}},
    {"ComparisonFieldNotNumber", "a>5", kRegular, "", {}},
    {"TripleEquals", "3===5", kRegular, "", {}},
};
INSTANTIATE_TEST_SUITE_P(Regular, RequestParser, ::testing::ValuesIn(kRegularCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds "ta or tb or …". n terms and n−1 "or"s make 2n−1 parts: 12 terms give 23, 13 give 25.
std::string termsJoinedByOr(int n) {
  std::string request;
  for (int i = 0; i < n; ++i) request += (i ? " or t" : "t") + std::string(1, char('a' + i));
  return request;
}

TEST(RequestParserLimits, TwelveTermsFitTwentyFourPartsAndUseLettersBToM) {
  resetWorkspace();
  const ParsedRequest parsed = parseRequest(termsJoinedByOr(12), kWhole, 0);
  ASSERT_TRUE(parsed.accepted);
  // Twelve terms take letters b to m: b holds the first term "ta" and m the twelfth, "tl".
  EXPECT_EQ(ws().lastTermLetter, 'm');
  EXPECT_EQ(ws().searchTerms['b' - 'a'], "ta");
  EXPECT_EQ(ws().searchTerms['m' - 'a'], "tl");
}

TEST(RequestParserLimits, ThirteenTermsAreTwentyFiveParts) {
  resetWorkspace();
  // 25 parts are one over the limit, and the rejection keeps no letter.
  EXPECT_FALSE(parseRequest(termsJoinedByOr(13), kWhole, 0).accepted);
  EXPECT_EQ(ws().lastTermLetter, 'a');
}

TEST(RequestParserLimits, SelectorsAndNotsCountAsParts) {
  resetWorkspace();
  // 1 selector + 11 "not" + 1 term = 13 parts: fine.
  std::string request = "1 = ";
  for (int i = 0; i < 11; ++i) request += "not ";
  EXPECT_TRUE(parseRequest(request + "a", kRegular, 3).accepted);
  // 1 selector + 23 "not" + 1 term = 25 parts.
  request = "1 = ";
  for (int i = 0; i < 23; ++i) request += "not ";
  EXPECT_FALSE(parseRequest(request + "a", kRegular, 3).accepted);
}

TEST(RequestParserLimits, ARejectionForgetsTheTermsOfTheRequestBefore) {
  resetWorkspace();
  ASSERT_TRUE(parseRequest("a or b", kWhole, 0).accepted);
  ASSERT_EQ(ws().lastTermLetter, 'c');
  // The rejection also drops "a" and "b" from the request before it, not only its own terms.
  EXPECT_FALSE(parseRequest("a or", kWhole, 0).accepted);
  EXPECT_EQ(ws().lastTermLetter, 'a');
  // A fresh request starts its letters at "b" again.
  ASSERT_TRUE(parseRequest("x", kWhole, 0).accepted);
  EXPECT_EQ(ws().lastTermLetter, 'b');
  EXPECT_EQ(ws().searchTerms['b' - 'a'], "x");
}

// The manual's examples of regular requests (the indented lines after "For
// example:") are requests the program takes; the one it warns about is not.
TEST(ManualExamples, RegularRequestsAreAccepted) {
  // The path comes from string-literal concatenation with FILORA_BUILD_DIR.
  std::ifstream manual(FILORA_BUILD_DIR "/filora.doc");
  ASSERT_TRUE(manual) << "no filora.doc in the build directory";
  std::vector<std::string> examples;
  bool inExamples = false;
  // Collecting starts at the first "For example:" line. It takes each following line indented by
  // four blanks, with the indent cut, skips unindented lines until the first example, and stops at
  // the first unindented line after one.
  for (std::string line; std::getline(manual, line);) {
    if (line.find("For example:") != std::string::npos) {
      inExamples = true;
    } else if (inExamples && line.rfind("    ", 0) == 0) {
      examples.push_back(line.substr(4));
    } else if (inExamples && !examples.empty()) {
      break;
    }
  }
  // Fewer than three examples means the scan found too little, and the test fails.
  ASSERT_GE(examples.size(), 3u);
  for (const std::string& example : examples) {
    // Each example is parsed on a fresh workspace.
    resetWorkspace();
    EXPECT_TRUE(parseRequest(example, kRegular, 3).accepted) << example;
  }
  // A second selector inside the first selector's part is rejected, as in
  // SecondSelectorInsidePart.
  EXPECT_FALSE(parseRequest("1 = smith or 2 = oslo", kRegular, 3).accepted);
}

TEST(TrimLower, BlanksGoAndOnlyLettersAToZAreLowered) {
  EXPECT_EQ(trimLower("   "), "");
  // Blanks at both ends go, A to Z are lowered, and brackets stay.
  EXPECT_EQ(trimLower("  Ab[C]  "), "ab[c]");
  // A byte outside A to Z is left unchanged.
  EXPECT_EQ(trimLower("\x8E"), "\x8E");
}

}  // namespace
}  // namespace filora
