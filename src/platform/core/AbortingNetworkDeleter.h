#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

// Deletes a network access manager after aborting the replies still running. The manager alone would
// delete them without a signal, and a coroutine awaiting one would wait for ever; aborted, each
// finishes, and its coroutine ends (with TaskScope::OwnerGone once the owner's scope is gone, so hold
// the manager through this deleter in a member declared before the scope).
struct AbortingNetworkDeleter {
    void operator()(QNetworkAccessManager *network) const
    {
        // An aborted reply may let other work go on; each reply is looked at again before it is aborted.
        QList<QPointer<QNetworkReply>> running;
        for (QNetworkReply *reply : network->findChildren<QNetworkReply *>())
            running.append(reply);
        for (const QPointer<QNetworkReply> &reply : std::as_const(running)) {
            if (reply)
                reply->abort();
        }
        delete network;
    }
};
