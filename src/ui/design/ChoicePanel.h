#pragma once

#include <QString>

class QFileDialog;

// Opens a file or folder choice window-modally: the desktop's own chooser where the platform theme or
// the desktop portal provides one, else Qt's dialog (in Chinese once the Qt translations are
// installed). The desktop chooser has no room for an explanation, so `message` then stands in a band
// at the top of the window behind it; Qt's dialog shows it under its fields. Either way the band goes
// when the panel finishes.
void openChoicePanel(QFileDialog *panel, const QString &message);

// Puts `message` under the fields of Qt's own dialog.
void addChoicePanelMessage(QFileDialog *panel, const QString &message);

// Whether `panel`, once opened, is shown by the desktop rather than by Qt.
bool isDesktopChoicePanel(const QFileDialog *panel);
