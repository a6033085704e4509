#include "CalDAVTestServer.h"

#include "common/RadicaleServer.h"
#include "common/XandikosServer.h"

const QList<CalDAVServerKind> &calDAVServerKinds()
{
    static const QList<CalDAVServerKind> kinds {CalDAVServerKind::radicale, CalDAVServerKind::xandikos};
    return kinds;
}

const char *nameOf(CalDAVServerKind kind)
{
    switch (kind) {
    case CalDAVServerKind::radicale:
        return "radicale";
    case CalDAVServerKind::xandikos:
        return "xandikos";
    }
    return "";
}

void PrintTo(CalDAVServerKind kind, std::ostream *stream)
{
    *stream << nameOf(kind);
}

bool isInstalled(CalDAVServerKind kind)
{
    switch (kind) {
    case CalDAVServerKind::radicale:
        return RadicaleServer::isInstalled();
    case CalDAVServerKind::xandikos:
        return XandikosServer::isInstalled();
    }
    return false;
}

std::unique_ptr<CalDAVTestServer> makeCalDAVTestServer(CalDAVServerKind kind)
{
    switch (kind) {
    case CalDAVServerKind::radicale:
        return std::make_unique<RadicaleServer>();
    case CalDAVServerKind::xandikos:
        return std::make_unique<XandikosServer>();
    }
    return nullptr;
}
