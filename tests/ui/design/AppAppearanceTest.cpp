/*
 * Tests how light or dark and reduced motion are derived from the desktop's settings, in two
 * layers. A fake desktop driven by hand feeds AppAppearance, first through the static resolve and
 * then through the shared instance, which must recolour the application and signal its changes.
 * The portal reader then runs against a FakePortal on a dbus-daemon started for the test, away
 * from the session's own bus. Order matters there: the bus comes first, then the serving portal,
 * then the application's connection and the reader.
 */
#include "FakePortal.h"

#include "platform/appearance/DesktopAppearance.h"
#include "platform/appearance/PortalDesktopAppearance.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppPalette.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Answers with whatever the test stored; an empty optional is a desktop that does not say. Writing
// a field directly is silent, while set also notifies.
class FakeDesktopAppearance final : public DesktopAppearance
{
public:
    std::optional<DesktopColorScheme> colorScheme() const override { return scheme; }
    std::optional<bool> animationsEnabled() const override { return animations; }
    // Both values are stored before the single signal, so a listener never reads a half-updated
    // pair. The signal goes out even if nothing differs, which lets a test send a repeat.
    void set(std::optional<DesktopColorScheme> newScheme, std::optional<bool> newAnimations)
    {
        scheme = newScheme;
        animations = newAnimations;
        Q_EMIT changed();
    }

    std::optional<DesktopColorScheme> scheme {};
    std::optional<bool> animations {};
};

struct ResolveRow {
    const char *name;
    std::optional<DesktopColorScheme> scheme;
    bool paletteIsDark;
    Appearance expected;
};

// A stated preference beats the palette, as in light over a dark palette. No preference and no
// answer both fall back to whether the palette is dark.
const ResolveRow resolveRows[] = {
    {"prefersDark", DesktopColorScheme::prefersDark, false, Appearance::dark},
    {"prefersLightOverDarkPalette", DesktopColorScheme::prefersLight, true, Appearance::light},
    {"noPreferenceLightPalette", DesktopColorScheme::noPreference, false, Appearance::light},
    {"noPreferenceDarkPalette", DesktopColorScheme::noPreference, true, Appearance::dark},
    {"noPortalDarkPalette", std::nullopt, true, Appearance::dark},
    {"noPortalLightPalette", std::nullopt, false, Appearance::light},
};

class AppearanceResolveTest : public testing::TestWithParam<ResolveRow> {};

TEST_P(AppearanceResolveTest, MatchesTable)
{
    const ResolveRow &row = GetParam();
    FakeDesktopAppearance desktop;
    desktop.scheme = row.scheme;
    EXPECT_EQ(AppAppearance::resolve(desktop, row.paletteIsDark), row.expected);
}

// The row's name becomes part of the test's name, so googletest needs it to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, AppearanceResolveTest, testing::ValuesIn(resolveRows),
                         [](const testing::TestParamInfo<ResolveRow> &info) { return info.param.name; });

TEST(AppAppearanceTest, FollowsTheDesktopLiveAndRecoloursTheApplication)
{
    AppAppearance &appearance = AppAppearance::shared();
    FakeDesktopAppearance desktop;
    desktop.scheme = DesktopColorScheme::prefersLight;
    appearance.follow(&desktop);
    EXPECT_EQ(appearance.appearance(), Appearance::light);
    // The fake has no animation setting yet, and an absent setting must not reduce motion.
    EXPECT_FALSE(appearance.reducesMotion());

    QSignalSpy changes(&appearance, &AppAppearance::changed);
    desktop.set(DesktopColorScheme::prefersDark, false);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(appearance.appearance(), Appearance::dark);
    // The two flags are opposites: animations enabled is false, so motion is reduced.
    EXPECT_TRUE(appearance.reducesMotion());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppPalette::color(AppPalette::canvas, Appearance::dark));

    // The fake signals again with the same values; the count staying at 1 shows that AppAppearance
    // compares before it passes a change on.
    desktop.set(DesktopColorScheme::prefersDark, false);
    EXPECT_EQ(changes.count(), 1);

    desktop.set(DesktopColorScheme::prefersLight, std::nullopt);
    EXPECT_EQ(appearance.appearance(), Appearance::light);
    EXPECT_FALSE(appearance.reducesMotion());
    // The shared instance outlives desktop, so it has to let go before the local is destroyed.
    appearance.follow(nullptr);
}

// Runs a dbus-daemon for as long as the object lives and keeps the address it prints. The address
// stays empty if nothing is printed within five seconds, so tests assert on it before connecting.
class PrivateBus
{
public:
    PrivateBus()
    {
        // Without forking, the daemon stays the direct child of this QProcess, so the destructor's
        // kill reaches it. The printed address arrives on standard output, one line.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        // Waits for the exit, so that the QProcess is not destroyed while its process is still
        // running.
        m_daemon.waitForFinished();
    }

    QString address;

private:
    QProcess m_daemon;
};

TEST(PortalDesktopAppearanceTest, ReadsThePortalAndFollowsItsChanges)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    // Declared after bus and so destroyed before it: the portal's thread ends and disconnects
    // while the daemon is still up.
    FakePortalThread portal(bus.address);
    portal.start();
    // Returns once the object and the service name are registered; reading earlier could find no
    // portal.
    ASSERT_TRUE(portal.waitUntilServing());

    // Qt keeps connections by name across the process, and a name already in use returns the
    // existing connection. A name other than the portal's gives the application side a connection
    // of its own.
    QDBusConnection appSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("application"));
    PortalDesktopAppearance appearance(appSide);
    // These are FakePortal's starting values, 1 and false, which arrive wrapped in two variants.
    EXPECT_EQ(appearance.colorScheme(), DesktopColorScheme::prefersDark);
    EXPECT_EQ(appearance.animationsEnabled(), false);

    QSignalSpy changes(&appearance, &DesktopAppearance::changed);
    // The fake's own field is not changed, so Read would still answer 1. The light result below
    // can only come from the value carried by the signal.
    portal.announce(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), uint(2));
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(appearance.colorScheme(), DesktopColorScheme::prefersLight);

    portal.announce(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(appearance.animationsEnabled(), true);

    QDBusConnection::disconnectFromBus(QStringLiteral("application"));
}

TEST(PortalDesktopAppearanceTest, WithoutAPortalSaysNothing)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    // The bus works but nobody owns the portal's service name on it, so both settings must come
    // back empty rather than as a default.
    QDBusConnection appSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("lonely"));
    PortalDesktopAppearance appearance(appSide);
    EXPECT_FALSE(appearance.colorScheme());
    EXPECT_FALSE(appearance.animationsEnabled());
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
}

struct PortalValueRow {
    const char *name;
    QVariant value;
    std::optional<DesktopColorScheme> expected;
};

TEST(PortalDesktopAppearanceTest, MapsTheColourSchemeNumber)
{
    // A number outside the known ones, such as 7, and a string, even "dark", give no answer
    // instead of a guess. The last row checks that a value still inside a QDBusVariant is
    // unwrapped first.
    const PortalValueRow rows[] = {
        {"noPreference", QVariant(uint(0)), DesktopColorScheme::noPreference},
        {"dark", QVariant(uint(1)), DesktopColorScheme::prefersDark},
        {"light", QVariant(uint(2)), DesktopColorScheme::prefersLight},
        {"unknownNumber", QVariant(uint(7)), std::nullopt},
        {"notANumber", QVariant(QStringLiteral("dark")), std::nullopt},
        {"wrapped", QVariant::fromValue(QDBusVariant(uint(1))), DesktopColorScheme::prefersDark},
    };
    for (const PortalValueRow &row : rows)
        EXPECT_EQ(PortalDesktopAppearance::colorSchemeFromPortalValue(row.value), row.expected) << row.name;
}

} // namespace
