#pragma once

// Why a page did not load, as the browser classed it: never the text of its own error page.
struct WebNavigationFailure {
    enum class Kind { httpStatus, connection, certificate, nameResolution, other };

    Kind kind = Kind::other;
    int code = 0; // the HTTP status for httpStatus, else the browser's network error number

    bool operator==(const WebNavigationFailure &) const = default;
};
