#pragma once

#include "platform/core/ServiceError.h"

// A stored JSON record that cannot be read back. The message names the coding path, except for a
// corrupted value whose description the record type fixes itself (an unknown task status).
class DecodingError final : public ServiceError
{
public:
    enum class Case { dataCorrupted, keyNotFound, typeMismatch };

    // `description` is the whole message of `dataCorrupted`; the other cases build theirs from the path.
    DecodingError(Case errorCase, QString codingPath, QString description = {});

    Case errorCase() const { return m_case; }
    QString codingPath() const { return m_codingPath; }

    bool operator==(const DecodingError &other) const
    {
        return m_case == other.m_case && m_codingPath == other.m_codingPath && message() == other.message();
    }

    void raise() const override { throw *this; }
    DecodingError *clone() const override { return new DecodingError(*this); }

private:
    static QString messageFor(Case errorCase, const QString &codingPath, const QString &description);

    Case m_case;
    QString m_codingPath;
};
