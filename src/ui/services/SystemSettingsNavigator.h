#pragma once

#include "ui/services/DataConnectionGuidance.h"

#include <QList>
#include <QUrl>

#include <functional>

class DeliveryStore;
class QWidget;

// Opens the place where the user grants a permission. The settings links are tried in order with the
// opener; this desktop accepts none of them, so the counterpart then runs instead: for Messages the
// choice of the database file, for the calendar the account dialog once more.
class SystemSettingsNavigator
{
public:
    // What an attempt came to: a place opened (or the counterpart was completed), the user cancelled the
    // counterpart, or nothing could be opened.
    enum class Outcome { opened, cancelled, failed };
    using URLOpener = std::function<bool(const QUrl &)>;
    // Runs the counterpart of the permission pane.
    using Counterpart = std::function<Outcome(DataConnectionGuidance)>;

    explicit SystemSettingsNavigator(URLOpener openURL = defaultOpenURL, Counterpart counterpart = {});

    // The counterpart that asks `store` for a new Messages file or the calendar account, over `parent`. The
    // Messages file's chooser is opened, not run: the attempt counts as opened, and the choice reaches the
    // store when the user makes it.
    static Counterpart storeCounterpart(DeliveryStore &store, QWidget *parent);
    // Hands the link to the desktop; links to the other system's settings are never handed on.
    static bool defaultOpenURL(const QUrl &url);

    static QList<QUrl> candidateURLs(DataConnectionGuidance guidance);
    Outcome open(DataConnectionGuidance guidance) const;

private:
    URLOpener m_openURL;
    Counterpart m_counterpart;
};
