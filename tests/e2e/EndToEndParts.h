#pragma once

#include "common/CourtDeliverySite.h"
#include "common/FakeAccountPrompt.h"
#include "common/MessagesDatabaseFixture.h"
#include "common/CalDAVTestServer.h"
#include "platform/calendar/InMemoryCredentialStore.h"
#include "store/DeliveryStore.h"

#include <QDate>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Everything a store built like the live one is pointed at instead of the user's own, in one temporary
// folder that outlives any store made on it: the data folder "泰萨伦", a Messages database holding one
// 12368 message, the user defaults, a case root "案件" with a folder for that message's case and one
// for a pasted message's case, a symbolic link to the case root, the court site serving both
// deliveries (the first with a summons), and a CalDAV server (Radicale unless told) standing in for iCloud.
class EndToEndParts
{
public:
    static inline const QString newCaseNumber = QStringLiteral("（2024）京0105民初12345号");
    static inline const QString pastedCaseNumber = QStringLiteral("（2024）京0105民初12346号");

    explicit EndToEndParts(CalDAVServerKind calendarServer = CalDAVServerKind::radicale);
    ~EndToEndParts();
    EndToEndParts(const EndToEndParts &) = delete;
    EndToEndParts &operator=(const EndToEndParts &) = delete;

    // Empty when every part is up; else what is missing.
    QString startFailure() const { return m_startFailure; }

    // A store on these parts, as a launch builds it; the window prepares it.
    std::unique_ptr<DeliveryStore> makeStore() const;
    // The same on the given data-folder stores and Messages source (from localFiles(), some replaced).
    std::unique_ptr<DeliveryStore> makeStore(const DeliveryStoreServices &files) const;
    // The stores of the data folder and the Messages source that makeStore() uses.
    DeliveryStoreServices localFiles() const;

    QString root() const { return m_folder.path(); }
    QString dataFolder() const { return root() + QStringLiteral("/泰萨伦"); }
    QString taskFile() const { return dataFolder() + QStringLiteral("/delivery-tasks-v1.json"); }
    QString stagingFolder() const { return dataFolder() + QStringLiteral("/DownloadStaging"); }
    QString caseRoot() const { return root() + QStringLiteral("/案件"); }
    QString newCaseFolder() const { return caseRoot() + QLatin1Char('/') + newCaseNumber + QStringLiteral("张三诉李四"); }
    QString pastedCaseFolder() const
    {
        return caseRoot() + QLatin1Char('/') + pastedCaseNumber + QStringLiteral("王五诉赵六");
    }
    // A symbolic link to the case root, beside it.
    QString linkedCaseRoot() const { return root() + QStringLiteral("/案件链接"); }

    // The court message of the pasted delivery, as a user copies it from a phone.
    static QString pastedMessage();
    // The hearing the summons names: 14:30 Shanghai time, some weeks ahead, so it is upcoming.
    QDateTime hearingStart() const;
    // A court notice whose text is the whole delivery (no link) for the pasted delivery's case: it states
    // its hearing in a sentence, at 9:30 on the summons' hearing day.
    QString bodyOnlyNotice() const;
    QDateTime bodyOnlyHearingStart() const;

    const CourtDeliverySite &site() const { return *m_site; }
    // Every event resource the calendar server stores, over all calendars.
    QList<QByteArray> calendarEvents() const;
    // Every file below the root with its bytes' digest, links named as such.
    static QMap<QString, QString> tree(const QString &folder);

private:
    QTemporaryDir m_folder;
    QDate m_hearingDate;
    std::unique_ptr<CalDAVTestServer> m_calendarServer;
    std::unique_ptr<CourtDeliverySite> m_site;
    std::unique_ptr<MessagesDatabaseFixture> m_messages;
    std::shared_ptr<QSettings> m_defaults;
    std::shared_ptr<InMemoryCredentialStore> m_credentials = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<FakeAccountPrompt> m_prompt;
    QString m_startFailure;
};
