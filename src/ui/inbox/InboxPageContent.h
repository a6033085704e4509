#pragma once

#include "ui/design/ResponsiveLayoutMetrics.h"
#include "ui/inbox/InboxScope.h"

#include <QString>

// What an inbox page draws around its lists: titles per scope, one list or two columns, the column
// widths, the cards' texts and their empty states. Pure.

struct InboxPageTitles {
    QString title {};
    QString subtitle {};

    bool operator==(const InboxPageTitles &) const = default;
};
InboxPageTitles inboxPageTitles(InboxScope scope);

enum class InboxListLayout { twoColumns, singleList };
InboxListLayout inboxListLayout(InboxScope scope, Breakpoint breakpoint);

// The three list cards of a page: the two columns of the `all` page, or its single list.
enum class InboxCard { pending, archived, single };

// Design widths, before ×s.
struct InboxCardWidths {
    int minimum = 0;
    int ideal = 0;
    int maximum = 0;

    bool operator==(const InboxCardWidths &) const = default;
};
InboxCardWidths inboxCardWidths(InboxCard card, Breakpoint breakpoint);
// The least width of the detail part, before ×s.
int inboxDetailMinimumWidth(Breakpoint breakpoint);
// 360 fixed points at expansive, else 270×s.
int inboxSearchFieldWidth(const ResponsiveLayoutMetrics &metrics);

struct InboxEmptyState {
    QString symbol {};
    QString title {};
    QString message {};
    bool showsProcessButton = false;

    bool operator==(const InboxEmptyState &) const = default;
};
// `activeTaskCount` is the store's count of tasks that are not ignored.
InboxEmptyState inboxEmptyState(InboxCard card, InboxScope scope, bool filtering, qsizetype activeTaskCount);

// "共 N 项" for the single list, the fixed subtitle of a column.
QString inboxCardSubtitle(InboxCard card, qsizetype displayedCount);
QString inboxCardTitle(InboxCard card);
// The count badge of a card: "7 项".
QString inboxCardCount(qsizetype displayedCount);

struct InboxHeaderControls {
    bool showsStatusPicker = false;
    bool showsArchiveMatched = false;
    bool archiveMatchedEnabled = false;
    bool showsRefresh = false;
    QString refreshTitle {};
    bool refreshEnabled = false;

    bool operator==(const InboxHeaderControls &) const = default;
};
struct InboxHeaderInput {
    InboxScope scope = InboxScope::all;
    qsizetype archivableCount = 0;
    bool isRefreshingPendingArchives = false;
    bool canRefreshPendingArchives = false;
};
InboxHeaderControls inboxHeaderControls(const InboxHeaderInput &input);

// "处理新收短信" is disabled while a run, a sync or a download is under way, and while the case root is
// re-indexed (the start-up re-check too), the start-up reads the data folder or a switch of the Messages
// database writes its files, when the store would refuse the run.
bool inboxProcessButtonEnabled(bool isProcessing, bool isSyncing, bool hasActiveDownload, bool waitsForLocalData);

struct ArchiveBatchSummary;
// What "归档已匹配" reports once the bulk archive is over.
QString archiveBatchSummaryText(const ArchiveBatchSummary &summary);
