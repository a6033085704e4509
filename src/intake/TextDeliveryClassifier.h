#pragma once

#include <QString>

#include <optional>

// Decides from the body alone whether a court message is itself the served notice (it carries no
// delivery link) and which document title the notice gets.
class TextDeliveryClassifier
{
public:
    // The title of the notice, or nothing when the body is not a body-only notice.
    static std::optional<QString> documentTitle(const QString &messageBody);
};
