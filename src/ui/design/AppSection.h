#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The sidebar destinations of a main window. Screens that navigate (the dashboard, the review queue)
// receive an `AppSectionNavigator` that switches their window to the section given.
enum class AppSection { dashboard, inbox, review, downloaded, archived, ignored, finallyIgnored, calendar, settings };

using AppSectionNavigator = std::function<void(AppSection)>;

// The sidebar group a section is listed under.
enum class AppSectionGroup { handling, files, separate };

// Raw values equal the case names; the parser accepts exactly those nine.
QString rawValue(AppSection section);
std::optional<AppSection> appSectionFromRawValue(const QString &rawValue);
QList<AppSection> allAppSections();

QString appSectionTitle(AppSection section);
// The symbol name of the section (see SymbolIcons).
QString appSectionSystemImage(AppSection section);
AppSectionGroup appSectionGroup(AppSection section);
// "处置" or "卷宗"; empty for the separate settings item.
QString appSectionGroupTitle(AppSectionGroup group);
