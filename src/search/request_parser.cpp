/*
 * Parses a request by recursive descent over strings. parsePart strips enclosing parentheses, then
 * splits the text at the loosest operator found outside parentheses. It parses each side the same
 * way and appends nodes bottom-up, so children always come before their parent and the root is
 * added last. Each distinct term text is stored once in the workspace's searchTerms under a letter
 * from 'b'. A returned nullopt at any depth unwinds the whole parse. writeParsed prints the
 * finished tree back out.
 */
#include "search/request_parser.h"

#include <array>
#include <optional>
#include <span>

#include "model/workspace.h"
#include "store/key_order.h"

namespace filora {
namespace {

// Longest selector number: "n" or "nn".
constexpr size_t kMaxSelectorChars = 2;

// Term means no operator was found; Reject ends the whole parse.
enum class Split { Term, Not, Or, And, Selector, Reject };

struct SplitResult {
  Split kind = Split::Term;
  std::string left, right;
};

struct Operator {
  Split kind;
  std::string_view text;
};

// Looked for in this order: the first kind binds loosest; "not" is always last.
constexpr std::array<Operator, 4> kRegularOperators{
    {{Split::Selector, "="}, {Split::Or, "or"}, {Split::And, "and"}, {Split::Not, "not"}}};
// The whole-record dialect has no "=". A term holding '=', '<' or '>' still goes to acceptTerm's
// comparison path there, and with zero search fields it is rejected.
constexpr std::array<Operator, 3> kWholeRecordOperators{
    {{Split::Or, "or"}, {Split::And, "and"}, {Split::Not, "not"}}};

bool isBlankOrParen(char c) {
  return c == ' ' || c == '(' || c == ')';
}

// The parse of one request: the tree grows as parts are accepted. Any
// rejection comes back as an empty optional and stops every later step.
struct Parser {
  RequestDialect dialect;
  int nSearchFields;
  // Counts every parsePart call, including the recursive ones.
  uint8_t parts = 0;
  std::vector<RequestNode> nodes{};

  std::optional<int> parsePart(const std::string& text, int selector);
  std::optional<std::string> unwrapParens(std::string text) const;
  SplitResult splitAtOperator(const std::string& text) const;
  std::optional<int> acceptTerm(const std::string& term, int selector);
  std::optional<char> letterFor(const std::string& term);
  // Returns the new node's index, which the parent stores in left or right.
  int add(const RequestNode& node) {
    nodes.push_back(node);
    return static_cast<int>(nodes.size()) - 1;
  }
};

std::optional<std::string> Parser::unwrapParens(std::string text) const {
  if (text.empty()) return std::nullopt;
  // Checks balance over the whole text: a ')' before its '(', as in ")a(", or unequal counts
  // reject.
  int depth = 0;
  for (char c : text) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (depth < 0) return std::nullopt;
  }
  if (depth != 0) return std::nullopt;
  for (;;) {
    text = trimLower(text);
    // Empty parentheses, or nothing left inside them, reject.
    if (text == "()" || text.empty()) return std::nullopt;
    if (text.size() == 1 || text.front() != '(') return text;
    // Where does the opening parenthesis close?
    size_t close = 0;
    depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
      if (depth == 0) {
        close = i;
        break;
      }
    }
    // Strips the outer pair only when the first '(' closes at the last character. "(a) and (b)"
    // closes at index 2 and stays whole, while "((a))" is stripped twice to "a".
    if (close != text.size() - 1) return text;
    text = text.substr(1, text.size() - 2);
  }
}

SplitResult Parser::splitAtOperator(const std::string& text) const {
  const bool regular = dialect == RequestDialect::Regular;
  const std::span<const Operator> operators =
      regular ? std::span<const Operator>(kRegularOperators)
              : std::span<const Operator>(kWholeRecordOperators);
  const size_t length = text.size();
  // For each operator in turn, the first usable occurrence outside parentheses splits the text. So
  // "a and b or c" splits at "or" into (a and b) or c, and "a or b or c" splits at the first "or".
  for (const Operator& op : operators) {
    const size_t n = op.text.size();
    const bool twoSided = op.kind != Split::Not;
    const bool isEquals = op.kind == Split::Selector;
    int depth = 0;
    // i is the 0-based position (k - 1).
    for (size_t i = 0; i < length; ++i) {
      if (text[i] == '(' || text[i] == ')') {
        depth += text[i] == '(' ? 1 : -1;
        continue;
      }
      // Matches can fall inside words, as "or" in "floor"; the checks below decide whether the
      // operator is really used.
      if (depth != 0 || text.compare(i, n, op.text) != 0) continue;
      // An operator alone, such as "and", rejects.
      if (length == n) return {Split::Reject, {}, {}};
      const bool atStart = i == 0, atEnd = i + n == length;
      if (twoSided && atStart) {
        // An operator at the start with a blank after it has no left side and rejects, as does "="
        // at the start. A word such as "order" is passed over.
        if (isBlankOrParen(text[n]) || isEquals) return {Split::Reject, {}, {}};
        continue;
      }
      if (atEnd) {
        // At the end with a blank before it, the operator has no right side. A word such as
        // "color" is passed over.
        if (isBlankOrParen(text[i - 1])) return {Split::Reject, {}, {}};
        continue;
      }
      if (twoSided) {
        const char before = text[i - 1], after = text[i + n];
        // "or" and "and" need a blank or parenthesis on both sides, but "=" needs none. So
        // "2=smith" splits into "2" and "smith".
        bool used = isEquals || (isBlankOrParen(before) && isBlankOrParen(after));
        // An "=" touching another "=" is never a selector, so "3==40" stays one term for
        // acceptTerm's comparison.
        if (isEquals && (before == '=' || after == '=')) used = false;
        // Both sides keep their blanks; unwrapParens trims them when they are parsed.
        if (used) return {op.kind, text.substr(0, i), text.substr(i + n)};
        continue;
      }
      // "not" is a prefix: only at the start, and only as a word of its own.
      if (atStart && isBlankOrParen(text[3])) return {Split::Not, {}, text.substr(3)};
    }
  }
  // With no operator found, leftover parentheses as in "a (b)", or an inner " not ", reject.
  if (text.find_first_of("()") != std::string::npos || text.find(" not ") != std::string::npos)
    return {Split::Reject, {}, {}};
  return {Split::Term, text, {}};
}

std::optional<char> Parser::letterFor(const std::string& term) {
  Workspace& w = ws();
  // A repeated term reuses its letter: "smith or smith" gives 'b' twice.
  for (char letter = 'b'; letter <= w.lastTermLetter && letter <= 'z'; ++letter)
    if (w.searchTerms[letter - 'a'] == term) return letter;
  // The part limit keeps terms far below the 25 letters; the guard keeps the
  // table safe whatever that limit becomes.
  if (w.lastTermLetter >= 'z') return std::nullopt;
  ++w.lastTermLetter;
  w.searchTerms[w.lastTermLetter - 'a'] = term;
  return w.lastTermLetter;
}

std::optional<int> Parser::acceptTerm(const std::string& term, int selector) {
  RequestNode node;
  const size_t q0 = term.find_first_of("=<>");
  if (q0 != std::string::npos) {
    // Comparisons are not accepted inside a selector.
    if (selector != 0) return std::nullopt;
    const std::string_view marks = "<=>";
    // A mark at either end rejects, as in "=5" or "3<".
    if (marks.find(term.front()) != std::string_view::npos ||
        marks.find(term.back()) != std::string_view::npos)
      return std::nullopt;
    // '=' is looked for before '<' and '>', and decides the kind of comparison.
    size_t q = term.find('=');
    if (q == std::string::npos) q = term.find('<');
    if (q == std::string::npos) q = term.find('>');
    node.kind = RequestNode::Kind::Compare;
    node.compare = term[q];
    // n==v: the value starts after both "=" characters.
    const size_t valueAt = term[q] == '=' ? q + 2 : q + 1;
    // The guard keeps substr within the text.
    if (valueAt > term.size() ||
        !parseWholeNumber(std::string_view(term).substr(valueAt), node.value))
      return std::nullopt;
    int32_t n = 0;
    // The field number must lie in 1..nSearchFields. When that count is 0 every comparison
    // rejects.
    if (!parseWholeNumber(trimLower(term.substr(0, q)), n) || n < 1 || n > nSearchFields)
      return std::nullopt;
    node.field = n;
  }
  // A comparison also takes a letter, which stores its raw text and is what writeParsed prints.
  const std::optional<char> letter = letterFor(term);
  if (!letter) return std::nullopt;
  node.letter = *letter;
  return add(node);
}

std::optional<int> Parser::parsePart(const std::string& text, int selector) {
  // Every call counts: "a or b" uses three parts.
  if (++parts > kMaxRequestParts) return std::nullopt;
  const std::optional<std::string> unwrapped = unwrapParens(text);
  if (!unwrapped) return std::nullopt;
  const SplitResult split = splitAtOperator(*unwrapped);
  switch (split.kind) {
    case Split::Reject:
      return std::nullopt;
    case Split::Term:
      return acceptTerm(split.left, selector);
    case Split::Selector: {
      if (selector != 0) return std::nullopt;  // selectors do not nest
      const std::optional<std::string> number = unwrapParens(split.left);
      int32_t n = 0;
      // The selector's number must be at most two characters and lie in 1..nSearchFields.
      if (!number || number->size() > kMaxSelectorChars || !parseWholeNumber(*number, n) || n < 1 ||
          n > nSearchFields)
        return std::nullopt;
      const std::optional<int> part = parsePart(split.right, n);
      if (!part) return std::nullopt;
      RequestNode node;
      node.kind = RequestNode::Kind::Selector;
      node.field = n;
      node.left = *part;
      return add(node);
    }
    case Split::Or:
    case Split::And: {
      const std::optional<int> left = parsePart(split.left, selector);
      if (!left) return std::nullopt;
      const std::optional<int> right = parsePart(split.right, selector);
      if (!right) return std::nullopt;
      RequestNode node;
      node.kind = split.kind == Split::Or ? RequestNode::Kind::Or : RequestNode::Kind::And;
      node.left = *left;
      node.right = *right;
      return add(node);
    }
    case Split::Not: {
      const std::optional<int> operand = parsePart(split.right, selector);
      if (!operand) return std::nullopt;
      RequestNode node;
      node.kind = RequestNode::Kind::Not;
      node.left = *operand;
      return add(node);
    }
  }
  return std::nullopt;
}

void writeParsed(const ParsedRequest& parsed, int at, std::string& out) {
  const RequestNode& node = parsed.nodes[static_cast<size_t>(at)];
  switch (node.kind) {
    case RequestNode::Kind::Term:
    case RequestNode::Kind::Compare:
      // Terms and comparisons print as their letter between blanks.
      out += std::string{' ', node.letter, ' '};
      return;
    case RequestNode::Kind::Not:
      out += "(not ";
      writeParsed(parsed, node.left, out);
      out += ")";
      return;
    case RequestNode::Kind::Selector:
      out += "(" + std::to_string(node.field) + " = ";
      writeParsed(parsed, node.left, out);
      out += ")";
      return;
    case RequestNode::Kind::Or:
    case RequestNode::Kind::And:
      out += "(";
      writeParsed(parsed, node.left, out);
      out += node.kind == RequestNode::Kind::Or ? "or" : "and";
      writeParsed(parsed, node.right, out);
      out += ")";
      return;
  }
}

}  // namespace

std::string trimLower(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // Blanks-only text comes back empty.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  std::string out(text.substr(first, last - first + 1));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

ParsedRequest parseRequest(std::string_view request, RequestDialect dialect, int nSearchFields) {
  // Letters restart at 'b' for every request.
  ws().lastTermLetter = 'a';
  ParsedRequest parsed;
  // An empty request comes back unaccepted, with no nodes and root -1.
  if (request.empty()) return parsed;
  Parser parser{dialect, nSearchFields};
  const std::optional<int> root = parser.parsePart(std::string(request), 0);
  if (!root) {
    // Terms of a failed parse are dropped by resetting the letter; their texts stay in searchTerms
    // unused.
    ws().lastTermLetter = 'a';
    return parsed;
  }
  parsed.accepted = true;
  parsed.nodes = std::move(parser.nodes);
  // The root is the last node added.
  parsed.root = *root;
  return parsed;
}

std::string parsedForm(const ParsedRequest& parsed) {
  std::string out;
  if (parsed.accepted && parsed.root >= 0) writeParsed(parsed, parsed.root, out);
  return out;
}

}  // namespace filora
