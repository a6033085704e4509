#pragma once

#include "platform/web/WebScriptMessage.h"

#include <QString>
#include <QStringList>

#include <optional>

// Carries messages from page scripts to the application. A page script posts by dispatching on its
// document a CustomEvent named after the handler whose detail is the JSON text of the body. The relay
// script listens in the isolated world, which the page's scripts cannot reach, and writes each message
// to the console stamped with its frame's security origin and a secret known only to this session; a
// console line without the secret is not a message.
//
// The console is no reliable clock: its lines reach the application when its event loop gets to them, so
// the relay of each document also counts the lines it wrote. Comparing that count with the lines that
// arrived tells whether messages of the page are still on their way.
class ScriptMessageRelay
{
public:
    explicit ScriptMessageRelay(QStringList handlerNames);

    // The relay, to run in the isolated world of every frame at document creation.
    QString script() const;

    // The message a console line carries, or nothing when the line is not the relay's.
    std::optional<WebScriptMessage> messageFromConsoleLine(const QString &line) const;

    // Evaluated in the isolated world of a frame: an object with the token of the frame's document
    // ("document") and how many lines its relay has written ("count"), or null without a relay.
    static QString tallyScript();

    QString secret() const { return m_secret; }

private:
    QString lineStart() const;

    QStringList m_handlerNames;
    QString m_secret;
};
