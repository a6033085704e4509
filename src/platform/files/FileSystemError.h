#pragma once

#include "platform/core/ServiceError.h"

// A failed system call: names the call and keeps its errno.
class FileSystemError final : public ServiceError
{
public:
    FileSystemError(QString call, int errorNumber, QString path = {});

    QString call() const { return m_call; }
    int errorNumber() const { return m_errorNumber; }
    QString path() const { return m_path; }

    void raise() const override { throw *this; }
    FileSystemError *clone() const override { return new FileSystemError(*this); }

private:
    QString m_call;
    int m_errorNumber;
    QString m_path;
};
