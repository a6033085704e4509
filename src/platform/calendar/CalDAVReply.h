#pragma once

#include <QByteArray>
#include <QUrl>

// The server's answer to one request, after redirects.
struct CalDAVReply {
    int statusCode = 0;
    QByteArray body {};
    QByteArray entityTag {};
    QUrl url {};

    bool operator==(const CalDAVReply &) const = default;
};
