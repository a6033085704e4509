/*
 * Leads the user to where a permission is granted. open() offers each settings link to the opener
 * and, when none is taken, falls back on the counterpart. storeCounterpart() supplies one that
 * works through the store: the database file panel for Messages, a reconnect of the account for
 * the calendar.
 */
#include "SystemSettingsNavigator.h"

#include "platform/workspace/WorkspaceOpener.h"
#include "store/DeliveryStore.h"
#include "ui/services/MessagesDatabasePanel.h"

#include <QPointer>

namespace {

const QString settingsScheme = QStringLiteral("x-apple.systempreferences");

} // namespace

SystemSettingsNavigator::SystemSettingsNavigator(URLOpener openURL, Counterpart counterpart)
    : m_openURL(std::move(openURL)), m_counterpart(std::move(counterpart))
{
}

bool SystemSettingsNavigator::defaultOpenURL(const QUrl &url)
{
    // Refusing the scheme here is what makes open() go on to the counterpart; a true from the
    // desktop would end the attempt as opened.
    if (url.scheme() == settingsScheme)
        return false;
    return WorkspaceOpener::openURL(url);
}

QList<QUrl> SystemSettingsNavigator::candidateURLs(DataConnectionGuidance guidance)
{
    QStringList texts;
    switch (guidance) {
    case DataConnectionGuidance::calendar:
        texts = {QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Calendars"),
                 QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension")};
        break;
    case DataConnectionGuidance::messages:
        texts = {QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"),
                 QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension")};
        break;
    }
    QList<QUrl> urls;
    for (const QString &text : texts) {
        // A link that does not parse strictly is left out, so the opener only receives valid URLs.
        // The order of the texts is the order of the attempts.
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid())
            urls.append(url);
    }
    return urls;
}

SystemSettingsNavigator::Outcome SystemSettingsNavigator::open(DataConnectionGuidance guidance) const
{
    // With defaultOpenURL both links are refused and the counterpart's outcome is returned. With
    // an opener that takes the first link, neither the second link nor the counterpart is used. An
    // empty opener goes straight to the counterpart, and without one the result is failed.
    for (const QUrl &url : candidateURLs(guidance)) {
        if (m_openURL && m_openURL(url))
            return Outcome::opened;
    }
    return m_counterpart ? m_counterpart(guidance) : Outcome::failed;
}

SystemSettingsNavigator::Counterpart SystemSettingsNavigator::storeCounterpart(DeliveryStore &store, QWidget *parent)
{
    // The returned function can be kept longer than the store or the window lives, so both are
    // checked on each call.
    QPointer<DeliveryStore> guardedStore(&store);
    QPointer<QWidget> guardedParent(parent);
    return [guardedStore, guardedParent](DataConnectionGuidance guidance) {
        if (!guardedStore)
            return Outcome::failed;
        switch (guidance) {
        case DataConnectionGuidance::messages:
            if (!guardedParent)
                return Outcome::failed;
            chooseMessagesDatabaseWithPanel(guardedParent, *guardedStore);
            return Outcome::opened;
        case DataConnectionGuidance::calendar:
            // Unlike the file panel, this goes ahead when the parent is gone and then passes null.
            // The store owns the task, and opened only means that the reconnect was started, not
            // that it succeeded.
            guardedStore->own(guardedStore->reconnectCalendarAccount(guardedParent.data()));
            return Outcome::opened;
        }
        return Outcome::failed;
    };
}
