#pragma once

#include <QString>

#include <array>

// The review queue's sort picker: newest or oldest received first.
enum class ReviewSortOrder { newest, oldest };

constexpr std::array<ReviewSortOrder, 2> allCasesOf(ReviewSortOrder)
{
    return {ReviewSortOrder::newest, ReviewSortOrder::oldest};
}

QString rawValue(ReviewSortOrder order);
// The picker's label of the order.
QString sortOrderLabel(ReviewSortOrder order);
