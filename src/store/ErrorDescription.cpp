/*
 * Prefers a ServiceError's own message; other exceptions give their what() text, read as UTF-8.
 */
#include "ErrorDescription.h"

#include "platform/core/ServiceError.h"

QString localizedDescription(const std::exception &error)
{
    if (const auto *serviceError = dynamic_cast<const ServiceError *>(&error))
        return serviceError->message();
    return QString::fromUtf8(error.what());
}
