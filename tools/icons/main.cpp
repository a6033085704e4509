/*
 * Renders one icon at a list of sizes and stops at the first one that fails, so files already
 * written for the smaller sizes stay behind.
 */
#include "app/ApplicationIcon.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

// Writes the application icon into <folder>/hicolor/<N>x<N>/apps/<name>.png at the sizes desktops look for.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTextStream errors(stderr);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        errors << "usage: tessarune_icons <output folder> <icon name>\n";
        return 2;
    }
    const QIcon icon = applicationIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(arguments.at(1)).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, arguments.at(2));
        // An icon may return a pixmap smaller than requested, so it is scaled to match the folder
        // name exactly.
        if (!QDir().mkpath(folder) || !icon.pixmap(QSize(size, size)).scaled(size, size).save(file)) {
            errors << "cannot write " << file << "\n";
            return 1;
        }
    }
    return 0;
}
