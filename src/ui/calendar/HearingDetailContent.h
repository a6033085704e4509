#pragma once

#include "hearing/HearingCalendarCaseItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The texts of the hearing detail pane for one item. Dates are in the hearing calendar's zone.
struct HearingDetailContent {
    struct Row {
        QString label {};
        QString value {};

        bool operator==(const Row &) const = default;
    };

    QString caseNumber {};
    QString courtLine {};
    QString badgeTitle {};
    QString badgeSymbol {};
    QString month {};
    QString day {};
    QString hearingDate {};
    QString timingWord {};
    bool isUpcoming = false; // the timing word's colour
    QList<Row> caseInfoRows {};
    QList<Row> writeRecordRows {};
    QString recordNote {};

    bool operator==(const HearingDetailContent &) const = default;

    // `now` decides the timing word: a hearing starting exactly now is still upcoming.
    static HearingDetailContent make(const HearingCalendarCaseItem &item, const QDateTime &now);
};
