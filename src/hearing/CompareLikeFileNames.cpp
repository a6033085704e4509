/*
 * Compares two file names by locale collation, through one collator that each thread builds on its
 * first call and then reuses.
 */
#include "hearing/CompareLikeFileNames.h"

#include "model/HearingCalendarFormatting.h"

#include <QCollator>

int compareLikeFileNames(const QString &first, const QString &second)
{
    thread_local const QCollator collator = [] {
        QCollator made(HearingCalendarFormatting::calendar().locale);
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(first, second);
}
