#pragma once

#include <QList>
#include <QSocketNotifier>
#include <QString>

#include <memory>

// Holds a program's copy into a folder at the moment the copy's temporary file is opened, through the
// kernel's file access notifications (fanotify permission events): the open of a ".tessarune-….tmp"
// made while the folder already shows a filed document is left unanswered, so the program stops there
// with one document filed and the others still to come. Every other open is allowed at once. Needs the
// right to watch file access (root); unavailableReason() says when it is missing. Never open a file of
// the folder from this process while it watches.
class CaseFolderCopyHold
{
public:
    explicit CaseFolderCopyHold(const QString &folder);
    ~CaseFolderCopyHold();
    CaseFolderCopyHold(const CaseFolderCopyHold &) = delete;
    CaseFolderCopyHold &operator=(const CaseFolderCopyHold &) = delete;

    QString unavailableReason() const { return m_failure; }
    bool isHolding() const { return !m_held.isEmpty(); }
    // Answers every held open and stops watching.
    void release();

private:
    void answerEvents();
    bool holds(const QString &path) const;

    QString m_folder;
    QString m_failure;
    int m_notifications = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<int> m_held;
};
