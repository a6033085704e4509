#pragma once

#include <QByteArray>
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
    void save(const QByteArray &bookmarkData) const;
    void remove() const;
};
