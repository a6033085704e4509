/*
 * Defines the kinds of audit step together with their text form and a list to iterate over. The
 * enum, the switch in rawValue and the array in allCasesOf each spell out the same 27 entries by
 * hand, so adding a kind means editing all three and the array size. AuditEvent stores a kind as
 * part of each log line, which makes the texts part of a persistent format.
 */
#pragma once

#include <QString>

#include <array>

// What an audited step was. The declaration order is the stored format's; the raw texts equal the names.
enum class AuditEventKind {
    // Has the underlying value 0, so it is also what a value-initialised kind holds, and
    // AuditEvent uses it as its default.
    messagesConnectionChecked,
    messagesSynchronized,
    pastedMessageImported,
    deliveryLinkRepaired,
    deliveryIgnored,
    deliveryFinallyIgnored,
    deliveryMultipartMessagesJoined,
    ignoredMessageDocumentDetected,
    ignoredMessageDocumentRescanCompleted,
    // Underlying value 9. Inserting an enumerator above shifts this and all later numbers; the
    // texts from rawValue stay the same, but the array in allCasesOf must receive the new entry at
    // the same place.
    caseRootIndexed,
    caseMatchEvaluated,
    manualReviewRequired,
    downloadPlanned,
    documentDownloaded,
    messagePDFGenerated,
    documentDownloadFailed,
    documentDeduplicated,
    summonsRecognized,
    summonsReviewRequired,
    hearingCalendarCreated,
    hearingCalendarDeduplicated,
    hearingCalendarFailed,
    archivePlanned,
    documentArchived,
    documentArchiveDeduplicated,
    documentArchiveConflictPreserved,
    // Underlying value 26, one less than the size of the array in allCasesOf.
    documentArchiveFailed,
};

// The texts are written out instead of being derived from the enumerators, so renaming an
// enumerator in code need not change what is stored. Changing a text, even in letter case, would
// stop it from equalling the one in existing logs.
inline QString rawValue(AuditEventKind kind)
{
    // Without a default branch, compilers can warn about an enumerator that has no text yet.
    switch (kind) {
    case AuditEventKind::messagesConnectionChecked:
        return QStringLiteral("messagesConnectionChecked");
    case AuditEventKind::messagesSynchronized:
        return QStringLiteral("messagesSynchronized");
    case AuditEventKind::pastedMessageImported:
        return QStringLiteral("pastedMessageImported");
    case AuditEventKind::deliveryLinkRepaired:
        return QStringLiteral("deliveryLinkRepaired");
    case AuditEventKind::deliveryIgnored:
        return QStringLiteral("deliveryIgnored");
    case AuditEventKind::deliveryFinallyIgnored:
        return QStringLiteral("deliveryFinallyIgnored");
    case AuditEventKind::deliveryMultipartMessagesJoined:
        return QStringLiteral("deliveryMultipartMessagesJoined");
    case AuditEventKind::ignoredMessageDocumentDetected:
        return QStringLiteral("ignoredMessageDocumentDetected");
    case AuditEventKind::ignoredMessageDocumentRescanCompleted:
        return QStringLiteral("ignoredMessageDocumentRescanCompleted");
    case AuditEventKind::caseRootIndexed:
        return QStringLiteral("caseRootIndexed");
    case AuditEventKind::caseMatchEvaluated:
        return QStringLiteral("caseMatchEvaluated");
    case AuditEventKind::manualReviewRequired:
        return QStringLiteral("manualReviewRequired");
    case AuditEventKind::downloadPlanned:
        return QStringLiteral("downloadPlanned");
    case AuditEventKind::documentDownloaded:
        return QStringLiteral("documentDownloaded");
    case AuditEventKind::messagePDFGenerated:
        return QStringLiteral("messagePDFGenerated");
    case AuditEventKind::documentDownloadFailed:
        return QStringLiteral("documentDownloadFailed");
    case AuditEventKind::documentDeduplicated:
        return QStringLiteral("documentDeduplicated");
    case AuditEventKind::summonsRecognized:
        return QStringLiteral("summonsRecognized");
    case AuditEventKind::summonsReviewRequired:
        return QStringLiteral("summonsReviewRequired");
    case AuditEventKind::hearingCalendarCreated:
        return QStringLiteral("hearingCalendarCreated");
    case AuditEventKind::hearingCalendarDeduplicated:
        return QStringLiteral("hearingCalendarDeduplicated");
    case AuditEventKind::hearingCalendarFailed:
        return QStringLiteral("hearingCalendarFailed");
    case AuditEventKind::archivePlanned:
        return QStringLiteral("archivePlanned");
    case AuditEventKind::documentArchived:
        return QStringLiteral("documentArchived");
    case AuditEventKind::documentArchiveDeduplicated:
        return QStringLiteral("documentArchiveDeduplicated");
    case AuditEventKind::documentArchiveConflictPreserved:
        return QStringLiteral("documentArchiveConflictPreserved");
    case AuditEventKind::documentArchiveFailed:
        return QStringLiteral("documentArchiveFailed");
    }
    // Undefined behaviour if reached, for instance with 27 cast to the enum, so a number from
    // outside must be range-checked before it is cast.
    Q_UNREACHABLE();
}

// The unnamed parameter's value is ignored; its type alone selects this overload, so generic code
// can call allCasesOf with any value of an enum to get that enum's list.
constexpr std::array<AuditEventKind, 27> allCasesOf(AuditEventKind)
{
    // Entries follow the declaration order, so the index of an entry equals its underlying value.
    // Too many entries for the stated size fail to compile, but too few do not: the rest would be
    // filled with value 0, repeating messagesConnectionChecked. An enumerator missing from both
    // the list and the size goes unnoticed by the compiler.
    return {
        AuditEventKind::messagesConnectionChecked,
        AuditEventKind::messagesSynchronized,
        AuditEventKind::pastedMessageImported,
        AuditEventKind::deliveryLinkRepaired,
        AuditEventKind::deliveryIgnored,
        AuditEventKind::deliveryFinallyIgnored,
        AuditEventKind::deliveryMultipartMessagesJoined,
        AuditEventKind::ignoredMessageDocumentDetected,
        AuditEventKind::ignoredMessageDocumentRescanCompleted,
        AuditEventKind::caseRootIndexed,
        AuditEventKind::caseMatchEvaluated,
        AuditEventKind::manualReviewRequired,
        AuditEventKind::downloadPlanned,
        AuditEventKind::documentDownloaded,
        AuditEventKind::messagePDFGenerated,
        AuditEventKind::documentDownloadFailed,
        AuditEventKind::documentDeduplicated,
        AuditEventKind::summonsRecognized,
        AuditEventKind::summonsReviewRequired,
        AuditEventKind::hearingCalendarCreated,
        AuditEventKind::hearingCalendarDeduplicated,
        AuditEventKind::hearingCalendarFailed,
        AuditEventKind::archivePlanned,
        AuditEventKind::documentArchived,
        AuditEventKind::documentArchiveDeduplicated,
        AuditEventKind::documentArchiveConflictPreserved,
        AuditEventKind::documentArchiveFailed,
    };
}
