#pragma once

// What an archive run did with one document.
enum class CaseArchiveDocumentAction {
    archived,          // copied under its own name
    deduplicated,      // an identical file was already there
    conflictPreserved, // a different file held the name; copied under a conflict name
};
