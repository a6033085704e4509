#pragma once

#include <QString>

// The loading state of one task's full message text. `text` is the body when loaded and the
// Chinese reason when unavailable.
struct MessageBodyLoadState {
    enum class Kind { idle, loading, loaded, unavailable };

    Kind kind = Kind::idle;
    QString text {};

    bool operator==(const MessageBodyLoadState &) const = default;

    static MessageBodyLoadState idle() { return {}; }
    static MessageBodyLoadState loading() { return {.kind = Kind::loading}; }
    static MessageBodyLoadState loaded(QString body) { return {Kind::loaded, std::move(body)}; }
    static MessageBodyLoadState unavailable(QString reason) { return {Kind::unavailable, std::move(reason)}; }
};
