/*
 * Passes the store's message on, except that an unavailable task gets neutral wording for actions
 * other than final ignore.
 */
#include "ReviewActionErrorText.h"

QString reviewActionErrorText(const ReviewTaskActionError &error, ReviewAction action)
{
    if (error.errorCase() == ReviewTaskActionError::Case::taskNotAvailable && action != ReviewAction::finalIgnore)
        return QStringLiteral("该事项已变化或不支持此操作，请刷新后重试。");
    return error.message();
}
