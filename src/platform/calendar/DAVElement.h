/*
 * Holds an XML element as a value that owns its whole subtree, with lookups that compare namespace
 * and local name.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One element of a WebDAV answer, with its namespace, text, attributes and children.
struct DAVElement {
    QString namespaceURI {};
    QString name {};
    QString text {};
    QHash<QString, QString> attributes {};
    QList<DAVElement> children {};

    bool is(const QString &ns, const QString &localName) const { return namespaceURI == ns && name == localName; }
    // Searches direct children and returns the first match, or null. The pointer refers into this
    // element's list.
    const DAVElement *child(const QString &ns, const QString &localName) const
    {
        for (const DAVElement &element : children) {
            if (element.is(ns, localName))
                return &element;
        }
        return nullptr;
    }

    bool operator==(const DAVElement &) const = default;
};
