/*
 * Checks which console lines ScriptMessageRelay accepts as script messages and how it takes them
 * apart. A line is accepted when it carries the relay's prefix and secret, a registered handler
 * name, an origin, a document and a body, separated by newlines. The secret differs from relay to
 * relay, so the table holds a placeholder that is filled in once the relay exists.
 */
#include "platform/web/ScriptMessageRelay.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
struct RelayLineRow {
    const char *name;
    // "<secret>" stands for the relay's own secret.
    const char *line;
    // Whether the relay should return a message for the line.
    bool heard;
};

void PrintTo(const RelayLineRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// The first row is complete, and the others each spoil one thing. The foreign secret has 32
// characters like a real one, so its length does not give it away. An empty body would still need
// the newline before it, which "noBody" lacks.
const RelayLineRow relayLineRows[] = {
    {"relayed", "tessarune-script-message:<secret>\ncourtManifest\nhttps://zxfw.court.test\n1-2-3-4\n{\"kind\":\"oss\"}", true},
    {"otherSecret", "tessarune-script-message:0123456789abcdef0123456789abcdef\ncourtManifest\nhttps://zxfw.court.test\n1-2-3-4\n{}", false},
    {"noSecret", "tessarune-script-message:\ncourtManifest\nhttps://zxfw.court.test\n1-2-3-4\n{}", false},
    {"secretWithoutSeparator", "tessarune-script-message:<secret>courtManifest\nhttps://zxfw.court.test\n1-2-3-4\n{}", false},
    {"unknownHandler", "tessarune-script-message:<secret>\notherHandler\nhttps://zxfw.court.test\n1-2-3-4\n{}", false},
    {"noOrigin", "tessarune-script-message:<secret>\ncourtManifest", false},
    {"noDocument", "tessarune-script-message:<secret>\ncourtManifest\nhttps://zxfw.court.test", false},
    {"noBody", "tessarune-script-message:<secret>\ncourtManifest\nhttps://zxfw.court.test\n1-2-3-4", false},
    {"pageLog", "courtManifest https://zxfw.court.test {}", false},
};

class ScriptMessageRelayTest : public testing::TestWithParam<RelayLineRow> {};

TEST_P(ScriptMessageRelayTest, HearsOnlyLinesCarryingItsOwnSecret)
{
    const ScriptMessageRelay relay({QStringLiteral("courtManifest")});
    QString line = QString::fromUtf8(GetParam().line);
    // Rows without the placeholder pass through unchanged.
    line.replace(QStringLiteral("<secret>"), relay.secret());
    EXPECT_EQ(relay.messageFromConsoleLine(line).has_value(), GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScriptMessageRelayTest, testing::ValuesIn(relayLineRows),
                         [](const testing::TestParamInfo<RelayLineRow> &info) { return info.param.name; });

TEST(ScriptMessageRelay, KeepsTheBodyWholeAndEachSessionHasItsOwnSecret)
{
    const ScriptMessageRelay relay({QStringLiteral("courtManifest")});
    // The \\n inside the JSON is a backslash and a letter, while the one at the end is a real
    // newline. Only the first four newlines of a line separate fields; later ones belong to the
    // body and must survive.
    const QString body = QStringLiteral("{\"kind\":\"manifest\",\"value\":\"line one\\nline two\"}\n");
    const std::optional<WebScriptMessage> message = relay.messageFromConsoleLine(
        QStringLiteral("tessarune-script-message:") + relay.secret() + QStringLiteral("\ncourtManifest\nnull\na-b-c-d\n") + body);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, (WebScriptMessage{.name = QStringLiteral("courtManifest"), .frameOrigin = QStringLiteral("null"),
                                          .document = QStringLiteral("a-b-c-d"), .body = body}));

    const ScriptMessageRelay other({QStringLiteral("courtManifest")});
    EXPECT_EQ(relay.secret().size(), 32);
    EXPECT_NE(relay.secret(), other.secret());
    // The script contains no other session's secret, so its messages would not be heard by that
    // relay.
    EXPECT_FALSE(relay.script().contains(other.secret()));
}
}
