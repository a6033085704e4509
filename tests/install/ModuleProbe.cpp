#include "platform/core/ModuleLocation.h"

#include <QCoreApplication>
#include <QTextStream>

// Finds and loads each module named on the command line as the program would, from wherever this probe
// was copied, and prints the file it loaded; exits 1 at the first module it finds nowhere.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    for (const QString &fileName : QCoreApplication::arguments().mid(1)) {
        const std::unique_ptr<QLibrary> module =
            ModuleLocation::loadFirst(ModuleLocation::candidatePaths(fileName));
        if (!module) {
            out << "not found: " << fileName << Qt::endl;
            return 1;
        }
        out << module->fileName() << Qt::endl;
    }
    return 0;
}
