#pragma once

#include <QString>

#include <functional>
#include <optional>

class QDateTime;
class QFileDialog;
class QFileInfo;
class QWidget;

// What a folder choice panel says: its window title, its confirm button and its message; and the
// folder it opens in (the current choice), when there is one.
struct FolderPanelRequest {
    QString title {};
    QString prompt {};
    QString message {};
    QString startFolder {};

    bool operator==(const FolderPanelRequest &) const = default;
};

// Asks the user for one existing folder, window-modal over `parent`, and calls `done` with its path,
// or with nothing when the panel was cancelled. When `parent` is destroyed first, `done` is never
// called. The panel may open a moment later, once its start folder has been looked at off the window's
// thread. Screens take one of these so tests can answer the panel themselves.
using FolderChooser = std::function<void(QWidget *parent, const FolderPanelRequest &request,
                                         std::function<void(std::optional<QString>)> done)>;

// The application's panel: the desktop's chooser, else Qt's dialog, showing folders only. Qt's dialog
// creates none; the desktop's may, so a folder that is missing or was made while the panel stood
// open is refused after the choice, with a word to the user.
void chooseFolderWithPanel(QWidget *parent, const FolderPanelRequest &request,
                           std::function<void(std::optional<QString>)> done);

// The panel before it opens: its texts, folders only, in the home folder.
QFileDialog *makeFolderChoicePanel(QWidget *parent, const FolderPanelRequest &request);
// Moves the panel to its start folder, once a look at it has answered; a start that is no folder leaves it.
void placeFolderChoicePanel(QFileDialog *panel, const QFileInfo &startFolder);

// The check made after the choice: an existing folder that is older than the panel.
bool isAcceptableChosenFolder(const QString &path, const QDateTime &panelOpenedAt);
