/*
 * Turns pasted text, an optional stored task and the current mode into the strings and flags that
 * a sheet shows, with no widget and no stored state. Pasted text goes through preview() to the
 * parser, and resultColumns() then merges the parsed fields with those of the task, field by
 * field. Both the preview and the start check treat text of whitespace alone as no text.
 */
#include "ui/review/PastedMessageImportRules.h"

#include "intake/CourtMessageParser.h"
#include "intake/TextDeliveryClassifier.h"
#include "matching/PastedMessageIdentity.h"
#include "platform/core/TextRules.h"

namespace PastedMessageImportRules {

namespace {

// Both a visible text and a marker: column() compares values with it, so deliveryFormLabel() must
// return this same constant for its cell to be flagged.
const QString unrecognized = QStringLiteral("待识别");

// A value equal to the marker is flagged just like a missing one, because deliveryFormLabel()
// reports "nothing found" as plain text and not as an empty optional.
ResultColumn column(const QString &title, const std::optional<QString> &value)
{
    if (value)
        return {.title = title, .value = *value, .isUnrecognized = *value == unrecognized};
    return {.title = title, .value = unrecognized, .isUnrecognized = true};
}

// Tests presence, not content: a preview field that holds an empty string still wins over the
// task's field.
std::optional<QString> firstPresent(const std::optional<QString> &fromPreview, const std::optional<QString> &fromTask)
{
    return fromPreview ? fromPreview : fromTask;
}

} // namespace

ModeTexts modeTexts(Mode mode)
{
    switch (mode) {
    case Mode::importing:
        return {.title = QStringLiteral("粘贴 12368 短信"),
                .subtitle = QStringLiteral("适用于未使用 iPhone，或短信无法同步到本机的情况"),
                .footerHint = QStringLiteral("导入后将沿用现有匹配和安全下载流程"),
                .primaryCaption = QStringLiteral("导入并继续处理"),
                .showsReceivedAtPicker = true};
    case Mode::supplementing:
        return {.title = QStringLiteral("补充异常短信"),
                .subtitle = QStringLiteral("补充缺失的法院、案号或送达链接，原事项不会重复创建"),
                .footerHint = QStringLiteral("补充后立即重新匹配；匹配成功将继续安全下载"),
                .primaryCaption = QStringLiteral("补充并继续处理"),
                .keptReceivedAtText = QStringLiteral("保持原事项接收时间")};
    }
    // Both enumerators return above. A new Mode needs its own case, since reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}

std::optional<ParsedCourtMessage> preview(const QString &messageText, const QDateTime &receivedAt)
{
    if (TextRules::collapsedWhitespace(messageText).isEmpty())
        return std::nullopt;
    // The ID is computed from the text alone, so the same text gets the same ID whatever the
    // receive time.
    return CourtMessageParser::parse(PastedMessageIdentity::messageID(messageText), receivedAt,
                                     QStringLiteral("12368"), messageText, std::nullopt);
}

// The order of the checks is the priority: a link in either source beats a document title, and the
// preview's title beats the task's.
QString deliveryFormLabel(const std::optional<ParsedCourtMessage> &preview,
                          const std::optional<DeliveryTask> &repairingTask)
{
    if ((preview && preview->originalURL) || (repairingTask && repairingTask->originalURL))
        return QStringLiteral("已保留原链接");
    if (preview && TextDeliveryClassifier::documentTitle(preview->body))
        return QStringLiteral("完整正文将生成 PDF");
    if (repairingTask && repairingTask->hasMessageDocumentTitle())
        return QStringLiteral("正文型送达");
    return unrecognized;
}

ResultColumns resultColumns(const std::optional<ParsedCourtMessage> &preview,
                            const std::optional<DeliveryTask> &repairingTask)
{
    // Takes a pointer to member, so one lambda serves each optional text field; without a preview
    // it yields nothing and the task's field is used.
    const auto fromPreview = [&](auto field) -> std::optional<QString> {
        return preview ? (*preview).*field : std::nullopt;
    };
    const auto fromTask = [&](auto field) -> std::optional<QString> {
        return repairingTask ? (*repairingTask).*field : std::nullopt;
    };
    // The preview's names are a plain list, so an empty list means "none found" and falls back to
    // the task. Two names 甲 and 乙 become "甲、乙".
    std::optional<QString> parties;
    if (preview && !preview->partyNames.isEmpty())
        parties = preview->partyNames.join(QStringLiteral("、"));
    else if (repairingTask && repairingTask->partyNames)
        parties = repairingTask->partyNames->join(QStringLiteral("、"));

    return {.court = column(QStringLiteral("法院"), firstPresent(fromPreview(&ParsedCourtMessage::courtName),
                                                                 fromTask(&DeliveryTask::courtName))),
            .caseNumber = column(QStringLiteral("案号"), firstPresent(fromPreview(&ParsedCourtMessage::caseNumber),
                                                                      fromTask(&DeliveryTask::caseNumber))),
            .parties = column(QStringLiteral("当事人"), parties),
            .deliveryForm = column(QStringLiteral("送达形式"), deliveryFormLabel(preview, repairingTask))};
}

bool canStartImport(const QString &messageText, bool isImporting)
{
    return !isImporting && !TextRules::collapsedWhitespace(messageText).isEmpty();
}

std::optional<QString> clipboardText(const std::optional<QString> &clipboard)
{
    // A missing clipboard and a blank one give the same answer; other text is returned unchanged,
    // with its outer whitespace kept.
    if (!clipboard || TextRules::isBlank(*clipboard))
        return std::nullopt;
    return clipboard;
}

QString emptyClipboardMessage() { return QStringLiteral("剪贴板中没有可读取的文字。"); }
QString placeholderText() { return QStringLiteral("请粘贴完整短信，包括法院名称、案号、送达链接；短信中明确出现的当事人名称也会参与案件匹配。"); }

QString privacyNoteText()
{
    return QStringLiteral("短信正文只在本机用于解析与处置，并会随任务保存在本机；正文型送达生成 PDF "
                          "后，正文会从任务记录清除。审计日志不保存短信正文或送达链接。");
}

} // namespace PastedMessageImportRules
