#pragma once

// How far the reading of a case root's documents has come while a chosen root is indexed.
struct CaseRootIndexingProgress {
    int readCount = 0;
    int totalCount = 0;

    bool operator==(const CaseRootIndexingProgress &) const = default;
};
