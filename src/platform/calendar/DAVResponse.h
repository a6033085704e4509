#pragma once

#include "platform/calendar/DAVElement.h"

#include <QList>
#include <QString>

// One <response> of a multistatus answer: its href as sent and the properties the server found.
struct DAVResponse {
    QString href {};
    // The response's own status code, when it carries one instead of property states.
    int statusCode = 0;
    // Only properties reported with a 2xx status.
    QList<DAVElement> properties {};

    const DAVElement *property(const QString &ns, const QString &localName) const
    {
        for (const DAVElement &element : properties) {
            if (element.is(ns, localName))
                return &element;
        }
        return nullptr;
    }

    bool operator==(const DAVResponse &) const = default;
};
