/*
 * Maps each sort order to a fixed key and a display label; a new enumerator needs a case in both
 * switches, or it reaches Q_UNREACHABLE().
 */
#include "ui/review/ReviewSortOrder.h"

QString rawValue(ReviewSortOrder order)
{
    switch (order) {
    case ReviewSortOrder::newest:
        return QStringLiteral("newest");
    case ReviewSortOrder::oldest:
        return QStringLiteral("oldest");
    }
    Q_UNREACHABLE();
}

QString sortOrderLabel(ReviewSortOrder order)
{
    switch (order) {
    case ReviewSortOrder::newest:
        return QStringLiteral("最新优先");
    case ReviewSortOrder::oldest:
        return QStringLiteral("最早优先");
    }
    Q_UNREACHABLE();
}
