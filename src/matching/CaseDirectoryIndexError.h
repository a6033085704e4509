#pragma once

#include "platform/core/ServiceError.h"

// Why a case-root indexing run ended without an index.
class CaseDirectoryIndexError final : public ServiceError
{
public:
    enum class Case { permissionDenied, enumerationFailed, rootDoesNotExist, rootIsNotDirectory, stopped };

    explicit CaseDirectoryIndexError(Case errorCase, QString path = {});

    Case errorCase() const { return m_case; }
    // The folder or item the run stopped at; empty for the root checks that need none.
    QString path() const { return m_path; }

    bool operator==(const CaseDirectoryIndexError &other) const
    {
        return m_case == other.m_case && m_path == other.m_path;
    }

    void raise() const override { throw *this; }
    CaseDirectoryIndexError *clone() const override { return new CaseDirectoryIndexError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &path);

    Case m_case;
    QString m_path;
};
