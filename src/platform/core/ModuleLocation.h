#pragma once

#include <QLibrary>
#include <QStringList>

#include <memory>

// Where a module the program loads on first use is looked for, first found wins: beside the program (a
// build, where the test and benchmark programs' folders hold links to the modules built) and in the
// installed module folder. Nothing outside the program's own build or install is searched.
namespace ModuleLocation {
QStringList candidatePaths(const QString &fileName);
// The first of `paths` that loads, or none; a file that is there and fails to load is named in a warning.
std::unique_ptr<QLibrary> loadFirst(const QStringList &paths);
}
