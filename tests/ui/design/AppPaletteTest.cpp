/*
 * Holds the palette to fixed tables: each base token has a name, a light colour and a dark colour,
 * and each alias points to a base token and shares its colours. Further tests cover the number of
 * tokens, a pair of base tokens that coincide in light, and an added opacity. Most lookups pass
 * the appearance in; the one without it reads the shared AppAppearance, which its test switches
 * back and forth.
 */
#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <gtest/gtest.h>

namespace {

// Components are red, green and blue from 0 to 1. The name serves both as the test's suffix and as
// the text AppPalette::name must return.
struct TokenRow {
    const char *name;
    AppPalette::Token token;
    double light[3];
    double dark[3];
};

const TokenRow tokenRows[] = {
    {"sidebar", AppPalette::sidebar, {0.956, 0.969, 0.980}, {0.059, 0.090, 0.129}},
    {"sidebarPanel", AppPalette::sidebarPanel, {0.914, 0.937, 0.959}, {0.086, 0.129, 0.184}},
    {"sidebarSelection", AppPalette::sidebarSelection, {0.865, 0.902, 0.936}, {0.125, 0.196, 0.286}},
    {"canvas", AppPalette::canvas, {0.965, 0.973, 0.981}, {0.043, 0.067, 0.098}},
    {"surface", AppPalette::surface, {0.997, 0.998, 1.000}, {0.070, 0.106, 0.149}},
    {"inputFill", AppPalette::inputFill, {0.941, 0.955, 0.969}, {0.055, 0.086, 0.125}},
    {"border", AppPalette::border, {0.829, 0.855, 0.882}, {0.161, 0.224, 0.294}},
    {"strongBorder", AppPalette::strongBorder, {0.702, 0.753, 0.804}, {0.251, 0.341, 0.435}},
    {"textPrimary", AppPalette::textPrimary, {0.059, 0.090, 0.133}, {0.941, 0.961, 0.980}},
    {"textSecondary", AppPalette::textSecondary, {0.302, 0.365, 0.431}, {0.682, 0.741, 0.796}},
    {"textTertiary", AppPalette::textTertiary, {0.478, 0.533, 0.592}, {0.510, 0.584, 0.659}},
    {"accent", AppPalette::accent, {0.118, 0.227, 0.373}, {0.455, 0.663, 0.851}},
    {"accentStrong", AppPalette::accentStrong, {0.118, 0.227, 0.373}, {0.157, 0.329, 0.506}},
    {"accentSoft", AppPalette::accentSoft, {0.886, 0.922, 0.957}, {0.102, 0.180, 0.259}},
    {"info", AppPalette::info, {0.145, 0.388, 0.718}, {0.443, 0.659, 0.910}},
    {"success", AppPalette::success, {0.184, 0.427, 0.322}, {0.384, 0.706, 0.561}},
    {"danger", AppPalette::danger, {0.620, 0.235, 0.216}, {0.878, 0.478, 0.443}},
    {"warning", AppPalette::warning, {0.565, 0.365, 0.071}, {0.835, 0.643, 0.341}},
};

// Taking a reference to an array of exactly three lets callers pass a braced list, and a list with
// more than three values does not compile.
void expectComponents(const QColor &color, const double (&expected)[3])
{
    // QColor keeps 16 bits per component.
    EXPECT_NEAR(color.redF(), expected[0], 1e-4);
    // At 16 bits the rounding error is at most about 0.000008, well inside the tolerance. A colour
    // cut to 8 bits would fail: 0.956 becomes 244/255, or 0.9569, which is off by 0.0009.
    EXPECT_NEAR(color.greenF(), expected[1], 1e-4);
    EXPECT_NEAR(color.blueF(), expected[2], 1e-4);
    // Exact comparison works here because full opacity is stored as the largest value and reads
    // back as 1.0.
    EXPECT_EQ(color.alphaF(), 1.0);
}

class BaseTokenTest : public testing::TestWithParam<TokenRow> {};

TEST_P(BaseTokenTest, HasItsLightAndDarkValue)
{
    const TokenRow &row = GetParam();
    expectComponents(AppPalette::color(row.token, Appearance::light), row.light);
    expectComponents(AppPalette::color(row.token, Appearance::dark), row.dark);
    EXPECT_FALSE(AppPalette::isAlias(row.token));
    // Compares the characters; a plain EXPECT_EQ would compare the two pointers.
    EXPECT_STREQ(AppPalette::name(row.token), row.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, BaseTokenTest, testing::ValuesIn(tokenRows),
                         [](const testing::TestParamInfo<TokenRow> &info) { return info.param.name; });

struct AliasRow {
    const char *name;
    AppPalette::Token alias;
    AppPalette::Token base;
};

// Several aliases may share a base, as brand and actionable both do with accent.
const AliasRow aliasRows[] = {
    {"brand", AppPalette::brand, AppPalette::accent},
    {"actionable", AppPalette::actionable, AppPalette::accent},
    {"brandSoft", AppPalette::brandSoft, AppPalette::accentSoft},
    {"informational", AppPalette::informational, AppPalette::info},
    {"positive", AppPalette::positive, AppPalette::success},
    {"negative", AppPalette::negative, AppPalette::danger},
    {"caution", AppPalette::caution, AppPalette::warning},
};

class AliasTokenTest : public testing::TestWithParam<AliasRow> {};

TEST_P(AliasTokenTest, EqualsItsBaseInBothAppearances)
{
    const AliasRow &row = GetParam();
    EXPECT_EQ(AppPalette::baseToken(row.alias), row.base);
    // No tolerance is needed, since an alias must give the very same stored colour as its base and
    // not merely a close one.
    for (const Appearance appearance : {Appearance::light, Appearance::dark})
        EXPECT_EQ(AppPalette::color(row.alias, appearance), AppPalette::color(row.base, appearance));
}

INSTANTIATE_TEST_SUITE_P(Rows, AliasTokenTest, testing::ValuesIn(aliasRows),
                         [](const testing::TestParamInfo<AliasRow> &info) { return info.param.name; });

TEST(AppPaletteTest, HoldsEighteenBaseTokensAndSevenAliases)
{
    // The two tables above hold 18 and 7 rows, which add up to 25. A new token therefore needs a
    // row in one of them as well as new numbers here; without the row its colours would go
    // unchecked.
    const QList<AppPalette::Token> tokens = AppPalette::allTokens();
    EXPECT_EQ(tokens.size(), 25);
    EXPECT_EQ(std::count_if(tokens.begin(), tokens.end(), AppPalette::isAlias), 7);
}

TEST(AppPaletteTest, AccentAndAccentStrongDifferOnlyInDark)
{
    // In light both are 0.118, 0.227, 0.373; in dark the red alone already differs, 0.455 against
    // 0.157. Neither token can replace the other.
    EXPECT_EQ(AppPalette::color(AppPalette::accent, Appearance::light),
              AppPalette::color(AppPalette::accentStrong, Appearance::light));
    EXPECT_NE(AppPalette::color(AppPalette::accent, Appearance::dark),
              AppPalette::color(AppPalette::accentStrong, Appearance::dark));
}

TEST(AppPaletteTest, FollowsTheAppearanceWithoutRestarting)
{
    // This instance is shared by the whole process, so the appearance set last, light, is what
    // later tests in the same run find.
    AppAppearance &appearance = AppAppearance::shared();
    appearance.setAppearance(Appearance::dark);
    expectComponents(AppPalette::color(AppPalette::canvas), {0.043, 0.067, 0.098});
    appearance.setAppearance(Appearance::light);
    expectComponents(AppPalette::color(AppPalette::canvas), {0.965, 0.973, 0.981});
}

TEST(AppPaletteTest, AppliesAnOpacity)
{
    // 0.08 is stored as 5243 of 65535 and reads back as about 0.080003, hence the tolerance.
    const QColor faint = AppPalette::color(AppPalette::negative, Appearance::light, 0.08);
    EXPECT_NEAR(faint.alphaF(), 0.08, 1e-4);
    // QColor::rgb leaves the alpha out, so the faint alias can be compared with its opaque base.
    EXPECT_EQ(faint.rgb(), AppPalette::color(AppPalette::danger, Appearance::light).rgb());
}

} // namespace
