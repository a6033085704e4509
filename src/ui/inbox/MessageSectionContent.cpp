/*
 * Derives what the message and parsing sections display from a task, its body load state and its
 * displayed row ids. The functions touch no widgets and keep no state; their results are plain
 * values with equality, so a section can compare them with what it last showed before it rebuilds.
 * The row ids drive both the joined-parts line and the record field, which therefore name the same
 * rows in the same form.
 */
#include "ui/inbox/MessageSectionContent.h"

#include "documents/CourtLinkPolicy.h"
#include "platform/core/TextRules.h"

#include <QLocale>
#include <QStringList>

// The ids keep the order they are given in. One id gives "#812" with no separator, and an empty
// list gives an empty string, so callers handle the empty case themselves.
QString rowIDListText(const QList<qint64> &rowIDs)
{
    QStringList parts;
    parts.reserve(rowIDs.size());
    for (qint64 rowID : rowIDs)
        parts.append(QStringLiteral("#") + QString::number(rowID));
    return parts.join(QStringLiteral("、"));
}

MessageBodyContent messageBodyContent(const MessageBodyLoadState &state, const QList<qint64> &displayedRowIDs,
                                      qint64 messageID)
{
    switch (state.kind) {
    case MessageBodyLoadState::Kind::loaded: {
        MessageBodyContent content {.kind = MessageBodyContent::Kind::loaded, .text = state.text};
        // Rows 812 and 813 give "已安全拼接 2 条同批长短信：#812、#813". With one row or none nothing was
        // joined, and joinLine stays unset.
        if (displayedRowIDs.size() >= 2)
            content.joinLine = QStringLiteral("已安全拼接 %1 条同批长短信：%2")
                                   .arg(displayedRowIDs.size())
                                   .arg(rowIDListText(displayedRowIDs));
        return content;
    }
    case MessageBodyLoadState::Kind::unavailable:
        return {.kind = MessageBodyContent::Kind::unavailable, .text = state.text};
    // The sentence uses the task's own message id, because the displayed rows may not be known
    // before the body is read.
    case MessageBodyLoadState::Kind::idle:
    case MessageBodyLoadState::Kind::loading:
        return {.kind = MessageBodyContent::Kind::loading,
                .text = QStringLiteral("正在按短信记录 #") + QString::number(messageID)
                        + QStringLiteral(" 只读加载正文…")};
    }
    Q_UNREACHABLE();
}

// The locale is fixed to Chinese whatever the system language. M and d are not padded while HH and
// mm are, so 5 March at 09:05 reads "3月5日 09:05".
QString receivedAtText(const QDateTime &receivedAt)
{
    return QLocale(QLocale::Chinese, QLocale::China)
        .toString(receivedAt.toLocalTime(), QStringLiteral("yyyy年M月d日 HH:mm"));
}

QList<ParsingLine> parsingLines(const DeliveryTask &task, const QList<qint64> &displayedRowIDs)
{
    const bool pasted = task.source == DeliveryTaskSource::pastedText;
    QList<ParsingLine> lines;
    lines.append({.label = QStringLiteral("导入方式"),
                  .value = pasted ? QStringLiteral("粘贴短信") : QStringLiteral("信息数据库")});
    if (!pasted) {
        // An empty row list falls back to the task's message id, so the field is never blank: id
        // 812 gives 短信记录 "#812". Rows 812 and 813 switch the label to 短信分段.
        lines.append({.label = displayedRowIDs.size() < 2 ? QStringLiteral("短信记录") : QStringLiteral("短信分段"),
                      .value = displayedRowIDs.isEmpty() ? QStringLiteral("#") + QString::number(task.messageID)
                                                         : rowIDListText(displayedRowIDs)});
    }
    lines.append({.label = QStringLiteral("接收时间"), .value = receivedAtText(task.receivedAt)});
    lines.append({.label = QStringLiteral("发件人"), .value = task.sender});
    if (task.partyNames && !task.partyNames->isEmpty())
        lines.append({.label = QStringLiteral("当事人"), .value = task.partyNames->join(QStringLiteral("、"))});
    // A link takes precedence over a message document title, and a task with neither gets no line
    // here. The link line carries no text, so the caller takes the URL from the task.
    if (task.originalURL)
        lines.append({.kind = ParsingLine::Kind::deliveryLink});
    else if (task.hasMessageDocumentTitle())
        lines.append({.label = QStringLiteral("送达形式"), .value = QStringLiteral("12368 短信正文（完整生成 PDF）")});
    return lines;
}

bool mayOpenDeliveryURL(const std::optional<QString> &originalURL)
{
    if (!originalURL)
        return false;
    // The validated URL is discarded; what counts is whether validation throws. A rejected link
    // thus becomes a plain false and no exception reaches the code that builds widgets.
    try {
        CourtLinkPolicy().validatedSourceURL(TextRules::trimmed(*originalURL));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
