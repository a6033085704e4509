#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// Where the case root's bookmark is kept: one key of the user defaults.
struct CaseRootBookmarkStore {
    std::shared_ptr<QSettings> defaults {};
    QString key = QStringLiteral("caseRootSecurityScopedBookmark");

    bool operator==(const CaseRootBookmarkStore &) const = default;

    // The standard user defaults under the usual key.
    static CaseRootBookmarkStore standard();

    std::optional<QByteArray> load() const;
    // Written and flushed off the window's thread; load() sees the change once the task has ended.
    QCoro::Task<> save(const QByteArray &bookmarkData) const;
    QCoro::Task<> remove() const;
    // On the caller's thread, for the start-up, whose next step reads the key.
    void removeNow() const;
};
