#pragma once

#include <QStringList>

class QWidget;

// Walks a settled widget tree and names every place a user could not read: a wrapped label shorter than
// the height its text needs at its width, a one-line text wider than its label or button (unless the
// label elides it), siblings a layout placed over each other, and a child reaching outside its parent.
// Each fault is one line naming the widget by its path of object names or classes.
QStringList layoutFaults(const QWidget &root);
