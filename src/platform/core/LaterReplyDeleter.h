#pragma once

#include <QNetworkReply>

// Frees a network reply once control is back in the event loop. A coroutine awaiting the reply is resumed
// inside the reply's own finished signal, and a reply deleted there (when the coroutine returns or an
// error unwinds past it) is freed while Qt still uses it. A reply still running, its coroutine left by an
// error first, is cut off and signals no one.
struct LaterReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
};
