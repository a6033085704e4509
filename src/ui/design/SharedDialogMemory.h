#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;

// What Qt's file dialogs of every program of the user remember in the one file they share: the places of
// the sidebar and the recent folders of the 查找范围 list. Qt's dialog looks at each on the window's thread,
// the sidebar's as the dialog is made and the recent ones as that list opens: one on a mount that stopped
// answering would hold the window. So a chooser is made seeing only the places a look has answered; the file
// has the others back as soon as it is made, and in their places among what it saved once it has gone.
class SharedDialogMemory
{
public:
    // The local places the memory names now, as paths to look at.
    static QStringList places();

    // Calls `make`, which makes the chooser (and may open it), while the memory, as Qt's dialog reads it, names
    // only those of its places that are in `answered`. Main thread; no event loop may run within `make`.
    static QFileDialog *makeSeeing(const QSet<QString> &answered, const std::function<QFileDialog *()> &make);
};
