/*
 * Sets up a private environment and the application's look, then renders the registered entries,
 * or just those named on the command line, to PNG files. The exit code is 0 when all pictures were
 * written, 1 when output failed and 2 for a setup or usage error.
 */
#include "ScreenshotRegistry.h"
#include "ScreenshotRendering.h"

#include "ui/design/AppFonts.h"
#include "ui/design/AppStyle.h"
#include "ui/design/AppTranslations.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

namespace {

// Two appearances times four windows make eight files per entry. A failed save is reported and
// remembered, and the rest are still rendered.
bool renderEntry(const ScreenshotEntry &entry, const QString &outputFolder, QTextStream &errors)
{
    bool ok = true;
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        for (const ShotWindow &window : shotWindows) {
            renderShot(entry, window, appearance, [&](QWidget &widget) {
                const QString fileName = QStringLiteral("%1/%2-%3-%4.png")
                                             .arg(outputFolder, entry.name,
                                                  QString::fromLatin1(breakpointName(window.breakpoint)),
                                                  appearance == Appearance::dark ? QStringLiteral("dark")
                                                                                 : QStringLiteral("light"));
                if (!widget.grab().save(fileName)) {
                    errors << "cannot write " << fileName << "\n";
                    ok = false;
                }
            });
        }
    }
    return ok;
}

} // namespace

// Renders every registered screen, sheet and component into the folder given, from a fixture store in a
// private HOME so nothing of the user's data or settings is read.
int main(int argc, char **argv)
{
    // Declared before the application, so the folder is removed only after the application has
    // been destroyed.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tessarune-shots-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray homePath = QFile::encodeName(home.path());
    // Set before QApplication exists, so that whatever Qt looks up from here on uses these
    // folders.
    qputenv("HOME", homePath);
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    // Qt requires this attribute to be set before the application object is created.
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
        // The call stands left of the && so that an earlier failure does not skip the remaining
        // entries.
        ok = renderEntry(entry, outputFolder, errors) && ok;
    }
    return ok ? 0 : 1;
}
