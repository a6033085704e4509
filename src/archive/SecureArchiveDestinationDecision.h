#pragma once

#include <QString>

// Where one document goes in the case folder.
struct SecureArchiveDestinationDecision {
    enum class Kind {
        available, // the name is free: copy there
        duplicate, // a regular file with the same digest is there: write nothing
        conflict,  // the document's own name holds a different file: copy under this conflict name
    };

    Kind kind = Kind::available;
    QString destinationPath {};

    bool operator==(const SecureArchiveDestinationDecision &) const = default;
};
