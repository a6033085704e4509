#pragma once

#include "model/ServiceConnectionState.h"
#include "ui/design/AppPalette.h"

#include <QString>

// What the calendar connection card (and the empty page's connection button) shows and does for the
// store's calendar connection state.
struct CalendarConnectionCardContent {
    // The button's action.
    enum class Action {
        none,            // while checking: a spinner stands in place of the button
        requestAccess,   // connect: asks for the calendar account
        recheckAccount,  // re-check: asks the server again whether the account still has full access
        showGuidance,    // opens the calendar permission guidance
    };

    QString title {};
    QString symbol {};
    QString stateWord {};
    QString detail {};
    QString actionTitle {};
    Action action = Action::none;
    bool showsSpinner = false; // the card's trailing control; the empty page's button is then disabled
    // The symbol, its tile and the state chip. A failure shares the permission colour: the words tell them apart.
    AppPalette::Token tint = AppPalette::informational;

    bool operator==(const CalendarConnectionCardContent &) const = default;

    // `accountName` is what the user reads for the connected account ("iCloud", or another server's host).
    static CalendarConnectionCardContent make(const ServiceConnectionState &state,
                                              const QString &accountName = QStringLiteral("iCloud"));
    // "iCloud“开庭”日历", or the same with another account's name.
    static QString calendarTitle(const QString &accountName);
};
