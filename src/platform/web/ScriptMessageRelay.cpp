/*
 * Carries messages from page scripts to C++ through the browser console. The injected script
 * listens on the window for events named after the handlers and logs each string detail as one
 * console message, which messageFromConsoleLine takes apart again. Both sides share a random
 * secret made for each relay, and a line without it is ignored. They must also agree on the
 * layout: prefix with secret, name, origin, document token and body, separated by newlines.
 */
#include "ScriptMessageRelay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <array>

namespace {
const QString linePrefix = QStringLiteral("tessarune-script-message:");

QString randomSecret()
{
    // Four 32-bit words give 128 bits, written as 32 hex digits; system() draws on the operating
    // system's generator.
    std::array<quint32, 4> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex());
}
}

ScriptMessageRelay::ScriptMessageRelay(QStringList handlerNames)
    : m_handlerNames(std::move(handlerNames))
    , m_secret(randomSecret())
{
}

QString ScriptMessageRelay::lineStart() const
{
    // The newline closes the secret, so the handler name begins right after this start.
    return linePrefix + m_secret + QLatin1Char('\n');
}

QString ScriptMessageRelay::script() const
{
    // JSON text is also a valid JavaScript literal, so quotes and newlines in the values arrive
    // escaped.
    const QString names =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_handlerNames)).toJson(QJsonDocument::Compact));
    // A JSON document needs an array or object at its top, hence the one-element array that the
    // script reads with [0].
    const QString start =
        QString::fromUtf8(QJsonDocument(QJsonArray{lineStart()}).toJson(QJsonDocument::Compact));
    // The listener sits on the window in the capture phase, so it hears an event dispatched on the
    // document before any listener of the page can stop it. The tally lives in the isolated world too,
    // where the page cannot change it.
    return QStringLiteral(R"JS((function () {
  'use strict';
  var start = %1[0];
  var log = console.log.bind(console);
  var words = new Uint32Array(4);
  crypto.getRandomValues(words);
  var documentToken = Array.prototype.map.call(words, function (word) { return word.toString(16); }).join('-');
  var written = 0;
  window.__tessaruneRelayTally = function () {
    return {document: documentToken, count: written};
  };
  %2.forEach(function (name) {
    window.addEventListener(name, function (event) {
      var detail = event.detail;
      if (typeof detail !== 'string')
        return;
      ++written;
      log(start + name + '\n' + String(self.origin) + '\n' + documentToken + '\n' + detail);
    }, true);
  });
})();)JS")
        .arg(start, names);
}

// The body comes last and takes the rest, so it may hold newlines itself. After the start, the
// lines ready, null, 1f-2, hi and there give name "ready", origin "null", document "1f-2" and a
// body of two lines.
std::optional<WebScriptMessage> ScriptMessageRelay::messageFromConsoleLine(const QString &line) const
{
    const QString expectedStart = lineStart();
    if (!line.startsWith(expectedStart))
        return std::nullopt;
    const qsizetype nameEnd = line.indexOf(QLatin1Char('\n'), expectedStart.size());
    if (nameEnd < 0)
        return std::nullopt;
    const qsizetype originEnd = line.indexOf(QLatin1Char('\n'), nameEnd + 1);
    if (originEnd < 0)
        return std::nullopt;
    const qsizetype documentEnd = line.indexOf(QLatin1Char('\n'), originEnd + 1);
    if (documentEnd < 0)
        return std::nullopt;
    WebScriptMessage message{
        .name = line.mid(expectedStart.size(), nameEnd - expectedStart.size()),
        .frameOrigin = line.mid(nameEnd + 1, originEnd - nameEnd - 1),
        .document = line.mid(originEnd + 1, documentEnd - originEnd - 1),
        .body = line.mid(documentEnd + 1),
    };
    // A line with the right secret is still refused if its name is not a configured handler.
    if (!m_handlerNames.contains(message.name))
        return std::nullopt;
    return message;
}

// Must run in the same script world as script(), or the tally function is not visible. A frame
// without the relay returns null, which the session reads as a count of 0.
QString ScriptMessageRelay::tallyScript()
{
    return QStringLiteral("(function () {\n"
                          "  var tally = window.__tessaruneRelayTally;\n"
                          "  return typeof tally === 'function' ? tally() : null;\n"
                          "})();\n");
}
