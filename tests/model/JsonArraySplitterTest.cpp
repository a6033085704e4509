/*
 * Checks that JsonArraySplitter cuts a JSON array into the texts of its elements, or claims
 * nothing when the text has another shape. The same table is run through two routes, the static
 * call on the whole text and a splitter fed a few lines at a time by fedInPieces, and both must
 * agree. A long generated text then repeats the comparison at a size where elements cross the
 * cuts.
 */
#include "model/JsonArraySplitter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// When claimed is false the splitter must return no value at all, which differs from claiming an
// array with no elements; the elements field is then not compared.
struct SplitRow {
    const char *name;
    const char *text;
    bool claimed;
    std::vector<std::string> elements;
};

// Claimed arrays hold objects or arrays, not bare scalars. Brackets and commas inside strings
// don't count, and a quote ends a string unless it is escaped: in the escapedBackslashBeforeQuote
// row the two backslashes form a pair, so the quote after them closes the string and {} is a
// second element.
const SplitRow splitRows[] = {
    {"emptyArray", "[]", true, {}},
    {"blanksAround", " \n[ \r\n\t]\n", true, {}},
    {"objectsAndArrays", "[{\"a\":1}, [2,[3]] ,{}]", true, {"{\"a\":1}", "[2,[3]]", "{}"}},
    {"bracketsAndCommasInStrings", "[{\"a\":\"]},[{\"},{\"b\":\"\\\"]\"}]", true, {"{\"a\":\"]},[{\"}", "{\"b\":\"\\\"]\"}"}},
    {"escapedBackslashBeforeQuote", "[{\"a\":\"\\\\\"},{}]", true, {"{\"a\":\"\\\\\"}", "{}"}},
    {"scalarElement", "[1,{}]", false, {}},
    {"stringElement", "[\"x\"]", false, {}},
    {"topLevelObject", "{}", false, {}},
    {"trailingText", "[] x", false, {}},
    {"secondValue", "[] []", false, {}},
    {"missingComma", "[{} {}]", false, {}},
    {"doubleComma", "[{},,{}]", false, {}},
    {"leadingComma", "[,{}]", false, {}},
    {"trailingComma", "[{},]", false, {}},
    {"cutOff", "[{\"a\":1}", false, {}},
    {"unterminatedString", "[{\"a\":\"x}]", false, {}},
    {"mismatchedClose", "[{\"a\":1]]", false, {}},
    {"closeBeforeOpen", "]{}[", false, {}},
    {"elementsOverSeveralLines", "[\n{\n\"a\": [\n1\n]\n},\n[\n]\n]\n", true, {"{\n\"a\": [\n1\n]\n}", "[\n]"}},
    {"secondArrayOnALineOfItsOwn", "[\n{}\n]\n[\n]\n", false, {}},
    {"cutOffAfterALine", "[\n{\n\"a\": 1\n", false, {}},
    {"commaOnALineOfItsOwnTwice", "[\n{}\n,\n,\n{}\n]", false, {}},
};

class JsonArraySplitterTest : public testing::TestWithParam<SplitRow> {};

// Copies the views into strings so they can be compared with the expected vectors.
std::vector<std::string> texts(const std::vector<std::string_view> &elements)
{
    return {elements.begin(), elements.end()};
}

// The elements found when the text comes a few lines at a time, each piece starting where the last
// one was consumed, as a file read in pieces gives it.
std::optional<std::vector<std::string>> fedInPieces(std::string_view text, size_t linesPerPiece)
{
    // One splitter serves the whole text, as it carries its state from one feed to the next.
    // linesPerPiece must be at least 1, or cut would never move and the loop wouldn't end.
    JsonArraySplitter splitter;
    std::vector<std::string> found;
    size_t start = 0;
    size_t cut = 0;
    for (;;) {
        // Moves cut just past the next line feeds, or to the end when none is left. For
        // "[\n{}\n]\n[\n]\n" with one line per piece, cut becomes 2, 5, 7, 9 and 11, and 11 is the
        // size, so that piece is the last.
        for (size_t line = 0; line < linesPerPiece && cut < text.size(); ++line) {
            const size_t feed = text.find('\n', cut);
            cut = feed == std::string_view::npos ? text.size() : feed + 1;
        }
        const bool last = cut == text.size();
        const std::optional<JsonArraySplitter::Piece> piece = splitter.feed(text.substr(start, cut - start), last);
        // A refusal in a late piece drops the elements already found, so the result matches the
        // all-or-nothing answer of the whole-text call.
        if (!piece)
            return std::nullopt;
        found.insert(found.end(), piece->elements.begin(), piece->elements.end());
        if (last)
            return found;
        // Text that wasn't consumed is offered again at the front of the next, longer piece.
        start += piece->consumed;
    }
}

} // namespace

TEST_P(JsonArraySplitterTest, ClaimsOnlyThePlainShape)
{
    const SplitRow &row = GetParam();
    const std::optional<std::vector<std::string_view>> elements = JsonArraySplitter::elements(row.text);
    ASSERT_EQ(elements.has_value(), row.claimed);
    if (elements) {
        EXPECT_EQ(texts(*elements), row.elements);
    }
    // One line at a time gives the most cuts this helper can make.
    const std::optional<std::vector<std::string>> fed = fedInPieces(row.text, 1);
    ASSERT_EQ(fed.has_value(), row.claimed);
    if (fed) {
        EXPECT_EQ(*fed, row.elements);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, JsonArraySplitterTest, testing::ValuesIn(splitRows),
                         [](const testing::TestParamInfo<SplitRow> &info) { return info.param.name; });

// Megabytes are scanned in parts cut after line feeds; an element may span a cut.
TEST(JsonArraySplitterLongTextTest, FindsEveryElementAcrossParts)
{
    std::vector<std::string> expected;
    std::string text = "[\n";
    for (int index = 0; index < 40000; ++index) {
        // The string value holds unbalanced brackets, an escaped quote and an escaped backslash,
        // so a scan that lost track of being inside a string would split wrongly.
        std::string element = "{\n  \"n\": " + std::to_string(index) + ",\n  \"s\": \"{[\\\"]}, \\\\\",\n  \"l\": [\n    1,\n    {}\n  ]\n}";
        if (index > 0)
            text += ",\n";
        text += element;
        expected.push_back(std::move(element));
    }
    text += "\n]\n";
    // Elements of about 65 bytes, 40000 times, give over 2.5 million bytes. The assertion stops
    // the test from quietly becoming a short-text one if the element is ever shortened.
    ASSERT_GT(text.size(), size_t(2) << 20);
    const std::optional<std::vector<std::string_view>> elements = JsonArraySplitter::elements(text);
    ASSERT_TRUE(elements.has_value());
    EXPECT_EQ(texts(*elements), expected);
    // An element with its separator takes 8 lines, so pieces of 5 lines cut inside elements at
    // shifting places. The text has 320002 lines, so the last size passes it in a single feed.
    for (const size_t linesPerPiece : {size_t(5), size_t(1000), size_t(1) << 20}) {
        EXPECT_EQ(fedInPieces(text, linesPerPiece), expected) << linesPerPiece << " lines at a time";
    }
}
