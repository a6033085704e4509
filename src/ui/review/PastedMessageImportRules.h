#pragma once

#include "model/DeliveryTask.h"
#include "model/ParsedCourtMessage.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The pasted-message sheet's decisions, without widgets: its texts per mode, the live preview of the
// typed text, the four result columns and when the primary button may start an import.
namespace PastedMessageImportRules {

enum class Mode { importing, supplementing };

struct ModeTexts {
    QString title {};
    QString subtitle {};
    QString footerHint {};
    QString primaryCaption {};
    bool showsReceivedAtPicker = false;
    QString keptReceivedAtText {}; // shown instead of the picker when supplementing

    bool operator==(const ModeTexts &) const = default;
};

ModeTexts modeTexts(Mode mode);

// What the parser recognises in the text as typed, with the identity the import will give it.
std::optional<ParsedCourtMessage> preview(const QString &messageText, const QDateTime &receivedAt);

struct ResultColumn {
    QString title {};
    QString value {};
    bool isUnrecognized = false; // "待识别": drawn in the brand colour

    bool operator==(const ResultColumn &) const = default;
};

struct ResultColumns {
    ResultColumn court {};
    ResultColumn caseNumber {};
    ResultColumn parties {};
    ResultColumn deliveryForm {};

    bool operator==(const ResultColumns &) const = default;
};

// The preview's values first, then the task being supplemented, else "待识别".
ResultColumns resultColumns(const std::optional<ParsedCourtMessage> &preview,
                            const std::optional<DeliveryTask> &repairingTask);
QString deliveryFormLabel(const std::optional<ParsedCourtMessage> &preview,
                          const std::optional<DeliveryTask> &repairingTask);

bool canStartImport(const QString &messageText, bool isImporting);

// The clipboard's text to put into the editor, or nothing when it holds no readable text.
std::optional<QString> clipboardText(const std::optional<QString> &clipboard);
QString emptyClipboardMessage();
QString placeholderText();
QString privacyNoteText();

} // namespace PastedMessageImportRules
