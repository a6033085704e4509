#pragma once

#include <QStringList>

// Where a module the program loads on first use is looked for, first found wins: beside the program (a
// build), in the installed module folder, and in the build folder, below which the test and benchmark
// programs sit.
namespace ModuleLocation {
QStringList candidatePaths(const QString &fileName);
}
