/*
 * Describes one moment of an archive run as a plain value: a kind plus the index, URL or file name
 * that belongs to it. The static functions fill in just the fields their kind uses and leave the
 * rest at their defaults, so a reader has to look at the kind before the payload.
 */
#pragma once

#include <QString>
#include <QUrl>

// A point inside an archive run reported to an optional hook. Only the payload of the case is set.
struct CaseDocumentArchiveCheckpoint {
    enum class Kind {
        beforeDocumentWrite,           // index, url (the source)
        beforeExistingDestinationOpen, // filename
        afterExistingDestinationHash,  // filename
        temporaryCopyCompleted,        // index, url (the destination)
        finalMoveCompleted,            // index, url (the destination)
        beforeSafeUnlinkCapture,       // filename
        initialValidationCompleted,
    };

    // initialValidationCompleted() returns a default object, so this default decides which
    // checkpoint it reports.
    Kind kind = Kind::initialValidationCompleted;
    // Stays 0 for kinds without an index, so 0 alone does not show that a document is meant.
    int index = 0;
    QUrl url {};
    QString filename {};

    // Compares every field, including unused ones; two checkpoints of one kind match only because
    // unused fields keep their defaults.
    bool operator==(const CaseDocumentArchiveCheckpoint &) const = default;

    // Here the URL is the source, whereas the two completed kinds that carry an index put the
    // destination in the same field.
    static CaseDocumentArchiveCheckpoint beforeDocumentWrite(int index, QUrl sourceURL)
    {
        return {.kind = Kind::beforeDocumentWrite, .index = index, .url = std::move(sourceURL)};
    }
    static CaseDocumentArchiveCheckpoint beforeExistingDestinationOpen(QString filename)
    {
        return {.kind = Kind::beforeExistingDestinationOpen, .filename = std::move(filename)};
    }
    static CaseDocumentArchiveCheckpoint afterExistingDestinationHash(QString filename)
    {
        return {.kind = Kind::afterExistingDestinationHash, .filename = std::move(filename)};
    }
    static CaseDocumentArchiveCheckpoint temporaryCopyCompleted(int index, QUrl destinationURL)
    {
        return {.kind = Kind::temporaryCopyCompleted, .index = index, .url = std::move(destinationURL)};
    }
    static CaseDocumentArchiveCheckpoint finalMoveCompleted(int index, QUrl destinationURL)
    {
        return {.kind = Kind::finalMoveCompleted, .index = index, .url = std::move(destinationURL)};
    }
    static CaseDocumentArchiveCheckpoint beforeSafeUnlinkCapture(QString filename)
    {
        return {.kind = Kind::beforeSafeUnlinkCapture, .filename = std::move(filename)};
    }
    static CaseDocumentArchiveCheckpoint initialValidationCompleted() { return {}; }
};
