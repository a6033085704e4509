#pragma once

#include <QObject>

// Deletes an object once control is back in the event loop, for one that may go while a signal of its
// own, or of a child's, is still being delivered.
struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};
