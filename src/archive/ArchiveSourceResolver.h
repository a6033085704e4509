#pragma once

#include "archive/ArchiveSourceResolving.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// Rebuilds, for a corrective re-archive, the exact documents that were archived from the task's own
// staged files: re-validates the task's staging folder and every staged PDF from scratch and pairs each
// archived document with one staged file of the same SHA-256. Reads only; keeps no state.
class ArchiveSourceResolver final : public ArchiveSourceResolving
{
public:
    static constexpr qint64 maximumByteCount = 104857600;

    // One archived document that must be found again.
    struct ValidatedExpectation {
        QUuid id {};
        QString name {};
        QString sha256 {}; // lower case

        bool operator==(const ValidatedExpectation &) const = default;
    };

    // One staged file that passed validation.
    struct ValidatedSource {
        std::optional<QUuid> id {}; // absent for a file found by listing the folder
        QString name {};
        QString sha256 {}; // computed now
        QString localPath {};

        bool operator==(const ValidatedSource &) const = default;
    };

    // Without a staging root, the stager's default root.
    explicit ArchiveSourceResolver(std::optional<QString> stagingRootPath = {});

    QList<DeliveryDocument> resolveSources(const DeliveryTask &task) const override;
    bool hasStagedSources(const DeliveryTask &task) const override;

    QString stagingRootPath() const { return m_stagingRootPath; }

    // Pairs each expectation, in order, with a source of its digest: the same id first, then the one
    // carrying its name, then the only candidate. Throws ArchiveSourceResolutionError.
    static QList<DeliveryDocument> matchExpectations(const QList<ValidatedExpectation> &expectations,
                                                     QList<ValidatedSource> sources);

    // Exactly 64 hexadecimal digits once lower-cased.
    static bool isValidDigest(const std::optional<QString> &digest);

private:
    QString taskStagingPath(const DeliveryTask &task) const;
    void checkFolders(const QString &taskStaging) const;
    static QList<ValidatedSource> listedSources(const QString &taskStaging);
    static ValidatedSource validateStagedPDF(const QString &path, const std::optional<QUuid> &id, const QString &name,
                                             const std::optional<QString> &expectedDigest);

    QString m_stagingRootPath;
};
