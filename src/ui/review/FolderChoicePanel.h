#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What a folder choice panel says: its window title, its confirm button and its message.
struct FolderPanelRequest {
    QString title {};
    QString prompt {};
    QString message {};

    bool operator==(const FolderPanelRequest &) const = default;
};

// Asks the user for one existing folder, window-modal over `parent`, and calls `done` with its path,
// or with nothing when the panel was cancelled. When `parent` is destroyed first, `done` is never
// called. Screens take one of these so tests can answer the panel themselves.
using FolderChooser = std::function<void(QWidget *parent, const FolderPanelRequest &request,
                                         std::function<void(std::optional<QString>)> done)>;

// The application's panel: a non-native file dialog that shows folders only, creates none, and
// accepts one existing folder.
void chooseFolderWithPanel(QWidget *parent, const FolderPanelRequest &request,
                           std::function<void(std::optional<QString>)> done);
