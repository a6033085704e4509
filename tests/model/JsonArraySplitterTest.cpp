#include "model/JsonArraySplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitRow {
    const char *name;
    const char *text;
    bool claimed;
    std::vector<std::string> elements;
};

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
};

class JsonArraySplitterTest : public testing::TestWithParam<SplitRow> {};

std::vector<std::string> texts(const std::vector<std::string_view> &elements)
{
    return {elements.begin(), elements.end()};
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
}

INSTANTIATE_TEST_SUITE_P(Rows, JsonArraySplitterTest, testing::ValuesIn(splitRows),
                         [](const testing::TestParamInfo<SplitRow> &info) { return info.param.name; });

// Megabytes are scanned in parts cut after line feeds; an element may span a cut.
TEST(JsonArraySplitterLongTextTest, FindsEveryElementAcrossParts)
{
    std::vector<std::string> expected;
    std::string text = "[\n";
    for (int index = 0; index < 40000; ++index) {
        std::string element = "{\n  \"n\": " + std::to_string(index) + ",\n  \"s\": \"{[\\\"]}, \\\\\",\n  \"l\": [\n    1,\n    {}\n  ]\n}";
        if (index > 0)
            text += ",\n";
        text += element;
        expected.push_back(std::move(element));
    }
    text += "\n]\n";
    ASSERT_GT(text.size(), size_t(2) << 20);
    const std::optional<std::vector<std::string_view>> elements = JsonArraySplitter::elements(text);
    ASSERT_TRUE(elements.has_value());
    EXPECT_EQ(texts(*elements), expected);
}
