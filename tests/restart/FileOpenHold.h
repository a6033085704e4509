#pragma once

#include <QList>
#include <QSocketNotifier>
#include <QString>

#include <memory>

// Holds a program at the first open of one file name in a folder, through the kernel's file access
// notifications (fanotify permission events): that open is left unanswered, so the program stops in the
// middle of the write it began, the file made and still empty. With `opensLetThrough`, that many opens of
// the name go on first and the next one is held. Every other open is allowed at once. Needs
// the right to watch file access (root); unavailableReason() says when it is missing. Never open a file of
// the folder from this process while it watches.
class FileOpenHold
{
public:
    FileOpenHold(const QString &folder, QString fileName, int opensLetThrough = 0);
    ~FileOpenHold();
    FileOpenHold(const FileOpenHold &) = delete;
    FileOpenHold &operator=(const FileOpenHold &) = delete;

    QString unavailableReason() const { return m_failure; }
    bool isHolding() const { return !m_held.isEmpty(); }
    // Answers every held open and stops watching.
    void release();

private:
    void answerEvents();
    // Lets the open go on and closes the notification's descriptor.
    void allow(int file) const;

    QString m_folder;
    QString m_fileName;
    int m_opensLetThrough = 0;
    QString m_failure;
    int m_notifications = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<int> m_held;
};
