#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Lets GoogleTest print Qt strings (Chinese included) in failure messages.
void PrintTo(const QString &value, std::ostream *stream);
void PrintTo(const QByteArray &value, std::ostream *stream);

// Writes bytes to a file, creating parent folders; fails the current test when it cannot.
void writeTestFile(const QString &path, const QByteArray &bytes);
QByteArray readTestFile(const QString &path);
