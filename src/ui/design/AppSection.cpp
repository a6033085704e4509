/*
 * Holds the fixed facts about the sidebar's sections as pure functions over the enum: stable text
 * keys, the display order, Chinese titles, symbol names and groups. Parsing a key goes through the
 * ordered list and the key function, so the keys are spelled in one place only. A new section
 * needs a case in each switch over sections and an entry in the list.
 */
#include "ui/design/AppSection.h"

QString rawValue(AppSection section)
{
    switch (section) {
    case AppSection::dashboard:
        return QStringLiteral("dashboard");
    case AppSection::inbox:
        return QStringLiteral("inbox");
    case AppSection::review:
        return QStringLiteral("review");
    case AppSection::downloaded:
        return QStringLiteral("downloaded");
    case AppSection::archived:
        return QStringLiteral("archived");
    case AppSection::ignored:
        return QStringLiteral("ignored");
    case AppSection::finallyIgnored:
        return QStringLiteral("finallyIgnored");
    case AppSection::calendar:
        return QStringLiteral("calendar");
    case AppSection::settings:
        return QStringLiteral("settings");
    }
    // Each enumerator returns above. The switch has no default, so a compiler can warn about a
    // case left out; reaching this point with a value cast from some other integer is undefined
    // behaviour.
    Q_UNREACHABLE();
}

QList<AppSection> allAppSections()
{
    // Kept by hand, apart from the enum: a section missing here would still have a key and a
    // title, but its key would no longer parse.
    return {AppSection::dashboard, AppSection::inbox,   AppSection::review,
            AppSection::downloaded, AppSection::archived, AppSection::ignored,
            AppSection::finallyIgnored, AppSection::calendar, AppSection::settings};
}

std::optional<AppSection> appSectionFromRawValue(const QString &value)
{
    // Runs rawValue backwards by comparing each section's key with the text. The match is exact
    // and case-sensitive: "inbox" gives the inbox, "Inbox" gives nullopt, so callers must handle
    // text that names no section.
    for (const AppSection section : allAppSections()) {
        if (rawValue(section) == value)
            return section;
    }
    return std::nullopt;
}

QString appSectionTitle(AppSection section)
{
    switch (section) {
    case AppSection::dashboard:
        return QStringLiteral("工作台");
    case AppSection::inbox:
        return QStringLiteral("送达收件箱");
    case AppSection::review:
        return QStringLiteral("异常处理");
    case AppSection::downloaded:
        return QStringLiteral("待归档");
    case AppSection::archived:
        return QStringLiteral("已归档");
    case AppSection::ignored:
        return QStringLiteral("初步忽略");
    case AppSection::finallyIgnored:
        return QStringLiteral("最终忽略");
    case AppSection::calendar:
        return QStringLiteral("开庭日历");
    case AppSection::settings:
        return QStringLiteral("设置");
    }
    Q_UNREACHABLE();
}

QString appSectionSystemImage(AppSection section)
{
    switch (section) {
    case AppSection::dashboard:
        return QStringLiteral("square.grid.2x2");
    case AppSection::inbox:
        return QStringLiteral("tray");
    case AppSection::review:
        return QStringLiteral("exclamationmark.triangle");
    case AppSection::downloaded:
        return QStringLiteral("tray.and.arrow.down");
    case AppSection::archived:
        return QStringLiteral("archivebox.fill");
    case AppSection::ignored:
        return QStringLiteral("eye.slash");
    case AppSection::finallyIgnored:
        return QStringLiteral("checkmark.shield");
    case AppSection::calendar:
        return QStringLiteral("calendar.badge.checkmark");
    case AppSection::settings:
        return QStringLiteral("gearshape");
    }
    Q_UNREACHABLE();
}

AppSectionGroup appSectionGroup(AppSection section)
{
    // Grouping is independent of the order in allAppSections, but there the members of a group
    // stand next to each other; keep it so when adding one.
    switch (section) {
    case AppSection::dashboard:
    case AppSection::inbox:
    case AppSection::review:
        return AppSectionGroup::handling;
    case AppSection::downloaded:
    case AppSection::archived:
    case AppSection::ignored:
    case AppSection::finallyIgnored:
    case AppSection::calendar:
        return AppSectionGroup::files;
    case AppSection::settings:
        return AppSectionGroup::separate;
    }
    Q_UNREACHABLE();
}

QString appSectionGroupTitle(AppSectionGroup group)
{
    switch (group) {
    case AppSectionGroup::handling:
        return QStringLiteral("处置");
    case AppSectionGroup::files:
        return QStringLiteral("卷宗");
    case AppSectionGroup::separate:
        // The separate group has no heading, so callers get an empty string here.
        return {};
    }
    Q_UNREACHABLE();
}
