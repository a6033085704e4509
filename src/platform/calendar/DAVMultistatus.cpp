/*
 * Turns the XML body of a WebDAV answer into a list of responses in two passes. The first reads
 * the root element into a DAVElement tree; the second picks from that tree by namespace and local
 * name, so the prefixes a server chooses do not matter. A malformed document or another root gives
 * no value, whereas a missing href or status leaves that response's default.
 */
#include "DAVMultistatus.h"

#include <QXmlStreamReader>

namespace {

// Reads the element the reader stands on, with everything inside it.
DAVElement readElement(QXmlStreamReader &reader)
{
    DAVElement element;
    element.namespaceURI = reader.namespaceUri().toString();
    element.name = reader.name().toString();
    for (const QXmlStreamAttribute &attribute : reader.attributes())
        element.attributes.insert(attribute.name().toString(), attribute.value().toString());
    // The recursive call consumes a child up to its end tag, so the end tag seen here is this
    // element's own. On an XML error atEnd() turns true and a partial element comes back, which
    // parse() rejects through hasError().
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            element.children.append(readElement(reader));
        else if (reader.isCharacters())
            element.text += reader.text();
        else if (reader.isEndElement())
            break;
    }
    return element;
}

DAVResponse responseFrom(const DAVElement &element)
{
    const QString &dav = DAVMultistatus::davNamespace;
    DAVResponse response;
    if (const DAVElement *href = element.child(dav, QStringLiteral("href")))
        response.href = href->text.trimmed();
    if (const DAVElement *status = element.child(dav, QStringLiteral("status")))
        response.statusCode = DAVMultistatus::statusCode(status->text);
    for (const DAVElement &propstat : element.children) {
        if (!propstat.is(dav, QStringLiteral("propstat")))
            continue;
        const DAVElement *status = propstat.child(dav, QStringLiteral("status"));
        // A propstat without a readable status gets 0 and so fails the 2xx test below.
        const int code = status ? DAVMultistatus::statusCode(status->text) : 0;
        const DAVElement *properties = propstat.child(dav, QStringLiteral("prop"));
        if (code < 200 || code > 299 || !properties)
            continue;
        // Several successful propstats are merged into one list.
        response.properties.append(properties->children);
    }
    return response;
}

} // namespace

std::optional<QList<DAVResponse>> DAVMultistatus::parse(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    // An answer has no business declaring entities; refusing a DTD keeps expansion out.
    while (!reader.atEnd() && !reader.isStartElement()) {
        reader.readNext();
        if (reader.isDTD())
            return std::nullopt;
    }
    if (reader.atEnd() || !reader.isStartElement())
        return std::nullopt;
    const DAVElement root = readElement(reader);
    if (reader.hasError() || !root.is(davNamespace, QStringLiteral("multistatus")))
        return std::nullopt;
    QList<DAVResponse> responses;
    for (const DAVElement &element : root.children) {
        if (element.is(davNamespace, QStringLiteral("response")))
            responses.append(responseFrom(element));
    }
    return responses;
}

int DAVMultistatus::statusCode(const QString &statusLine)
{
    const QStringList parts = statusLine.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "HTTP/1.1 404 Not Found" splits into four parts, and the second gives 404.
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int code = parts.at(1).toInt(&ok);
    return ok ? code : 0;
}
