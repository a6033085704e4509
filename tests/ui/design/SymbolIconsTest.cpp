/*
 * Checks that symbol names lead to image files that exist and draw, and that the tint given is the
 * colour drawn. Names come from four sides: the list below, the table behind SymbolIcons, the
 * sections and statuses that choose a symbol in code, and the string literals found by scanning
 * the program's sources. The scan catches a name that was added to a screen but not to the table,
 * which the fixed list alone would miss. An unknown name must give no path and a null pixmap.
 */
#include "ui/design/AppSection.h"
#include "ui/design/StatusBadgeContent.h"
#include "ui/design/SymbolIcons.h"

#include "common/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every symbol name the screens, sheets and components draw.
const char *const screenSymbols[] = {
    "archivebox",
    "archivebox.fill",
    "arrow.clockwise",
    "arrow.down.app.fill",
    "arrow.down.doc",
    "arrow.down.doc.fill",
    "arrow.right.circle.fill",
    "arrow.triangle.2.circlepath",
    "arrow.triangle.branch",
    "arrow.up.forward.app",
    "arrow.up.right.square",
    "bolt.shield",
    "bolt.shield.fill",
    "building.columns",
    "calendar",
    "calendar.badge.checkmark",
    "calendar.badge.clock",
    "calendar.badge.exclamationmark",
    "checkmark",
    "checkmark.circle",
    "checkmark.circle.fill",
    "checkmark.seal",
    "checkmark.seal.fill",
    "checkmark.shield",
    "checkmark.shield.fill",
    "chevron.down",
    "chevron.right",
    "chevron.up",
    "clipboard",
    "clock",
    "clock.arrow.circlepath",
    "doc.badge.arrow.up",
    "doc.on.clipboard",
    "doc.on.clipboard.fill",
    "doc.on.doc",
    "doc.richtext",
    "doc.text.magnifyingglass",
    "exclamationmark.circle.fill",
    "exclamationmark.shield",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "externaldrive.badge.xmark",
    "externaldrive.fill",
    "eye.slash",
    "eye.slash.fill",
    "folder",
    "folder.badge.gearshape",
    "folder.badge.person.crop",
    "folder.badge.plus",
    "folder.badge.questionmark",
    "folder.fill",
    "folder.fill.badge.checkmark",
    "gearshape",
    "hand.raised.fill",
    "info.circle",
    "info.circle.fill",
    "ladybug.fill",
    "link",
    "link.badge.plus",
    "list.bullet.clipboard",
    "list.clipboard.fill",
    "lock.macwindow",
    "lock.shield",
    "lock.shield.fill",
    "magnifyingglass",
    "message.badge.fill",
    "message.fill",
    "minus.circle",
    "network",
    "person.2.badge.gearshape.fill",
    "person.crop.circle.badge.exclamationmark",
    "person.text.rectangle",
    "play.fill",
    "questionmark.circle",
    "rectangle.portrait.and.arrow.right",
    "square.grid.2x2",
    "text.viewfinder",
    "trash.slash",
    "tray",
    "tray.and.arrow.down",
    "tray.and.arrow.down.fill",
    "tray.full",
    "wrench.and.screwdriver.fill",
    "xmark.circle.fill",
};

TEST(SymbolIconsTest, EveryScreenSymbolHasAFileThatDraws)
{
    for (const char *name : screenSymbols) {
        const QString symbol = QString::fromLatin1(name);
        const std::optional<QString> path = SymbolIcons::resourcePath(symbol);
        // An assertion, because the path is dereferenced next. It ends the whole test at the first
        // unknown name, so names after it in the list go unchecked until that one is in the table.
        ASSERT_TRUE(path.has_value()) << name;
        EXPECT_TRUE(QFile::exists(*path)) << name;
        const QImage image = SymbolIcons::pixmap(symbol, QColor(Qt::red), 24).toImage();
        // A file can exist and still render as nothing, so one pixel that is not fully transparent
        // is looked for and the search stops there. A null pixmap gives an image of height 0, the
        // loops never run and the name fails as well.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        }
        EXPECT_TRUE(drawn) << name;
    }
}

TEST(SymbolIconsTest, EveryTableRowHasItsFile)
{
    // The dereference relies on resourcePath giving a path for each name that symbolNames lists;
    // what is tested is the file behind it.
    for (const QString &symbol : SymbolIcons::symbolNames())
        EXPECT_TRUE(QFile::exists(*SymbolIcons::resourcePath(symbol))) << symbol.toStdString();
}

TEST(SymbolIconsTest, SectionAndBadgeSymbolsAreInTheTable)
{
    for (const AppSection section : allAppSections())
        EXPECT_TRUE(SymbolIcons::resourcePath(appSectionSystemImage(section))) << rawValue(section).toStdString();
    // No title and no download state are passed, so this covers the symbol each status has by
    // itself. The exclamationmark.triangle.fill of a download that failed for good is covered by
    // the list of screen symbols instead.
    for (const DeliveryTaskStatus status : allCasesOf(DeliveryTaskStatus{}))
        EXPECT_TRUE(SymbolIcons::resourcePath(statusBadgeContent(status).symbol)) << rawValue(status).toStdString();
}

TEST(SymbolIconsTest, AnUnknownNameDrawsNothing)
{
    EXPECT_FALSE(SymbolIcons::resourcePath(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(SymbolIcons::pixmap(QStringLiteral("no.such.symbol"), QColor(Qt::red), 16).isNull());
}

TEST(SymbolIconsTest, TintsWithTheColourGiven)
{
    const QImage image = SymbolIcons::pixmap(QStringLiteral("checkmark.circle.fill"), QColor(0, 128, 255), 32).toImage();
    // The sample sits in the middle column but only six rows from the top of the 32 pixel image,
    // not at its centre.
    const QColor centre = image.pixelColor(16, 6);
    // A transparent or faint edge pixel would say little about the tint, so the test stops unless
    // the sample is nearly opaque. The comparison after it ignores alpha, since QColor::rgb()
    // reports full opacity.
    ASSERT_GT(centre.alpha(), 200);
    EXPECT_EQ(centre.rgb(), QColor(0, 128, 255).rgb());
}

// Where the screens' sources hand a literal to a symbol (`symbol = QStringLiteral("tray")`,
// `SymbolIcon(QStringLiteral("tray"))`, `setSymbolName(...)`, `systemImage = ...`), the name must be in the table.
TEST(SymbolIconsTest, EverySymbolLiteralInTheScreensIsInTheTable)
{
    // Starts from the folder of this source file as the compiler was given it and climbs three
    // levels, from tests/ui/design to the root beside src. The sources must therefore still be in
    // place when the test runs, and moving this file to another depth means changing the climb.
    const QString sourceRoot = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../../src");
    // Letters may follow the keyword and case is ignored, so setSymbolName( and SymbolIcon( match
    // as well as symbol =. The literal has to come straight after the sign: symbol =
    // QStringLiteral("tray") captures tray, while a comparison with == does not match. The raw
    // string needs its re delimiter because the pattern itself contains a closing parenthesis
    // followed by a quote.
    const QRegularExpression symbolLiteral(
        QStringLiteral(R"re((?:symbol|systemImage)[A-Za-z]*\s*(?:=|\(|\{)\s*QStringLiteral\("([^"]*)"\))re"),
        QRegularExpression::CaseInsensitiveOption);
    int checked = 0;
    for (const QString &folder : {QStringLiteral("/ui"), QStringLiteral("/app")}) {
        QDirIterator files(sourceRoot + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString text = QString::fromUtf8(readTestFile(path));
            for (const QRegularExpressionMatch &match : symbolLiteral.globalMatch(text)) {
                const QString name = match.captured(1);
                // The pattern also accepts an empty literal, which names no symbol and must not
                // count as a checked one.
                if (name.isEmpty())
                    continue;
                ++checked;
                EXPECT_TRUE(SymbolIcons::resourcePath(name)) << name.toStdString() << " in " << path.toStdString();
            }
        }
    }
    // A wrong source folder makes the iterators yield nothing, and the loops would then pass
    // without testing a single name.
    EXPECT_GT(checked, 0);
}

} // namespace
