#pragma once

#include <QString>

// A message a script in the page posted to a named handler, with the security origin of the frame
// that posted it as the isolated relay read it (serialised, "null" for an opaque origin) and the token
// the relay drew for that frame's document.
struct WebScriptMessage {
    QString name {};
    QString frameOrigin {};
    QString document {};
    QString body {}; // the JSON text the script posted

    bool operator==(const WebScriptMessage &) const = default;
};
