#pragma once

#include <QString>

// What the access prompt asks for: the CalDAV server, the account name and its app-specific password.
struct CalDAVAccount {
    QString serverURL {};
    QString userName {};
    QString password {};

    bool operator==(const CalDAVAccount &) const = default;
};
