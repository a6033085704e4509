#pragma once

#include <QString>

#include <exception>

// The sentence the user sees for an error: a service's fixed message, else the text it carries.
QString localizedDescription(const std::exception &error);
