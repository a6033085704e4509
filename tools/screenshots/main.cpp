#include "ScreenshotRegistry.h"

#include "ui/common/UiStoreFixture.h"
#include "ui/design/AppAppearance.h"
#include "ui/design/AppFonts.h"
#include "ui/design/AppStyle.h"
#include "ui/design/AppTranslations.h"
#include "ui/design/LayoutMetricsSource.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <memory>

namespace {

// One representative window size per breakpoint.
struct ShotWindow {
    Breakpoint breakpoint;
    QSize size;
};

const ShotWindow shotWindows[] = {
    {Breakpoint::compact, {1120, 760}},
    {Breakpoint::standard, {1400, 900}},
    {Breakpoint::wide, {1800, 1100}},
    {Breakpoint::expansive, {2400, 1400}},
};

QSize frameSize(ScreenshotFrame frame, const ShotWindow &window, const ResponsiveLayoutMetrics &metrics, QWidget &widget)
{
    const QSize detail(window.size.width() - metrics.sidebarWidth - 1, window.size.height());
    switch (frame) {
    case ScreenshotFrame::window:
        return window.size;
    case ScreenshotFrame::detailArea:
        return detail;
    case ScreenshotFrame::natural: {
        const QSize hint = widget.sizeHint().expandedTo(widget.minimumSizeHint());
        const int width = qMin(hint.width(), detail.width());
        const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : hint.height();
        return {width, qMax(height, hint.height())};
    }
    }
    Q_UNREACHABLE();
}

// Lets queued refreshes and layouts settle before the grab.
void settle()
{
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
}

bool renderEntry(const ScreenshotEntry &entry, const QString &outputFolder, QTextStream &errors)
{
    bool ok = true;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        AppAppearance::shared().setAppearance(appearance);
        for (const ShotWindow &window : shotWindows) {
            // A fresh store per shot: a screen may change it while it settles.
            UiStoreFixture fixture;
            LayoutMetricsSource metrics;
            metrics.setWindowWidth(window.size.width());
            std::unique_ptr<QWidget> widget(entry.make(fixture.store(), metrics));
            widget->setAttribute(Qt::WA_DontShowOnScreen);
            widget->show();
            settle();
            widget->resize(frameSize(entry.frame, window, metrics.metrics(), *widget));
            settle();
            const QString fileName = QStringLiteral("%1/%2-%3-%4.png")
                                         .arg(outputFolder, entry.name, QString::fromLatin1(breakpointName(window.breakpoint)),
                                              appearance == Appearance::dark ? QStringLiteral("dark")
                                                                             : QStringLiteral("light"));
            if (!widget->grab().save(fileName)) {
                errors << "cannot write " << fileName << "\n";
                ok = false;
            }
            widget.reset();
            settle();
        }
    }
    return ok;
}

} // namespace

// Renders every registered screen, sheet and component into the folder given, from a fixture store in a
// private HOME so nothing of the user's data or settings is read.
int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tessarune-shots-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray homePath = QFile::encodeName(home.path());
    qputenv("HOME", homePath);
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setFont(AppFonts::applicationFont());
    AppTranslations::installQtTranslations();
    AppStyle::install();
    QTextStream errors(stderr);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        errors << "usage: tessarune_screenshots <output folder> [name…]\n";
        return 2;
    }
    const QString outputFolder = arguments.at(1);
    const QStringList only = arguments.mid(2);
    if (!QDir().mkpath(outputFolder)) {
        errors << "cannot create " << outputFolder << "\n";
        return 1;
    }
    bool ok = true;
    for (const ScreenshotEntry &entry : ScreenshotRegistry::entries()) {
        if (!only.isEmpty() && !only.contains(entry.name))
            continue;
        ok = renderEntry(entry, outputFolder, errors) && ok;
    }
    return ok ? 0 : 1;
}
