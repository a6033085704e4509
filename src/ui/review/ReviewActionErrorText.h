#pragma once

#include "model/ReviewTaskActionError.h"

#include <QString>

// Which review action refused: the store's sentence for a task that is no longer available speaks of
// ignoring, which is right only for the ignore action.
enum class ReviewAction { finalIgnore, resume, rematch, supplementParties, selectCandidate };

// The sentence shown for a review action's refusal.
QString reviewActionErrorText(const ReviewTaskActionError &error, ReviewAction action);
