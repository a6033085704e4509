#pragma once

#include <QString>

#include <chrono>
#include <functional>

class QFileDialog;
class QFileInfo;
class QWidget;

// A new chooser over `parent`, in the home folder. Qt opens each new dialog in the folder it remembers from the
// last, on the window's thread, before the chooser can say where to start: a folder on a mount that stopped
// answering would hold the window. So the choosers leave that memory at the home folder, from the first one
// of a launch on.
QFileDialog *makeChoicePanel(QWidget *parent, const QString &caption = {});

// Opens a file or folder choice window-modally: the desktop's own chooser where the platform theme or
// the desktop portal provides one, else Qt's dialog (in Chinese once the Qt translations are
// installed). The desktop chooser has no room for an explanation, so `message` then stands in a band
// at the top of the window behind it; Qt's dialog shows it under its fields. Either way the band goes
// when the panel finishes. The panel goes by itself once it has finished and what it was reading has
// returned: Qt's dialog reads its folders on a thread of its own, which a mount point in the folder
// shown may hold, and a dialog going waits for that thread.
void openChoicePanel(QFileDialog *panel, const QString &message);

// Puts `message` under the fields of Qt's own dialog.
void addChoicePanelMessage(QFileDialog *panel, const QString &message);

// Whether `panel`, once opened, is shown by the desktop rather than by Qt.
bool isDesktopChoicePanel(const QFileDialog *panel);

// Opens a chooser that should begin at `start` (a file or folder; empty: none) without the window's thread
// waiting for it: `start`, and every place Qt's shared dialog memory names (SharedDialogMemory), are looked at
// on threads of their own first, since they may lie on a mount that stopped answering. `make` builds the panel
// over `parent` with makeChoicePanel and connects its own handlers; `place` moves it to `start` once the look
// has answered. What has not answered within choicePanelLookWait stays out: the panel opens without those
// places, in the home folder when `start` is one of them, and moves to `start` if that look answers while the
// panel still shows it untouched. Opened with openChoicePanel, with `message`. Nothing opens once `parent` is
// gone, nor while a panel of `parent` is being opened.
void openChoicePanelAt(QWidget *parent, const QString &start, const std::function<QFileDialog *(QWidget *parent)> &make,
                       const std::function<void(QFileDialog *panel, const QFileInfo &start)> &place,
                       const QString &message);

// How long a chooser waits for the looks at where it begins and at the places it remembers before it opens
// without them.
inline constexpr std::chrono::milliseconds choicePanelLookWait {300};
