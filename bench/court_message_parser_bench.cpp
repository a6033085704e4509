// Parses 100 000 generated court messages (plain text with and without a delivery link, and rows
// that hold their words only in a stored attributed body) and reports messages per second.

#include "intake/CourtMessageParser.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

// Builds all records before the clock starts, so the timed loop pays for CourtMessageParser::parse
// and a little counting. Record texts cycle through three wordings by index, and whether the text
// is stored plainly or in an attributed body alternates separately, so all six pairings occur. The
// loop counts successful parses, and a shortfall turns the run into an error instead of a rate.
// Success here means a value came back; its fields are not compared with the input.
constexpr int messageCount = 100'000;

// The product is padded with leading zeros to 32 hex digits: seed 1 gives 24 zeros followed by
// 9e3779b1, and seed 0 gives 32 zeros. The same seed gives the same text, so runs are comparable.
QString hex32(int seed)
{
    return QStringLiteral("%1").arg(static_cast<quint64>(seed) * 2654435761ULL, 32, 16, QLatin1Char('0')).right(32);
}

// The literal's bytes, embedded NULs included.
template <qsizetype size>
QByteArray raw(const char (&literal)[size])
{
    // The explicit length keeps embedded NULs, where a plain C string would end at the first one;
    // minus one drops the literal's own terminator.
    return QByteArray(literal, size - 1);
}

// A typed-stream body as the Messages application stores it, with a two-byte text length.
QByteArray storedBody(const QByteArray &text)
{
    QByteArray bytes = raw("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84\x12NSAttributedString");
    bytes += raw("\x00\x84\x84\x84\x08NSObject\x00\x85\x92\x84\x84\x84\x08NSString\x01\x94\x84\x01+");
    bytes += '\x81';
    // The length counts UTF-8 bytes, not characters, and goes low byte first: 300 bytes become
    // 0x2C, 0x01. Higher bits are dropped, so text must stay below 65 536 bytes.
    bytes += static_cast<char>(text.size() & 0xFF);
    bytes += static_cast<char>((text.size() >> 8) & 0xFF);
    bytes += text;
    bytes += raw("\x86\x84\x02iI\x01\x92\x84\x84\x84\x0cNSDictionary\x00\x94\x84\x01i\x01\x92\x84\x96\x96");
    bytes += "\x1d__kIMMessagePartAttributeName\x86\x92\x84\x84\x84\x08NSNumber";
    return bytes;
}

QList<RawMessageRecord> generatedMessages()
{
    const QStringList courts {QStringLiteral("北京市朝阳区人民法院"), QStringLiteral("上海市浦东新区人民法院"),
                              QStringLiteral("杭州市西湖区人民法院"), QStringLiteral("深圳市南山区人民法院")};
    const QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc());
    QList<RawMessageRecord> messages;
    messages.reserve(messageCount);
    for (int index = 0; index < messageCount; ++index) {
        const QString court = courts[index % courts.size()];
        const QString caseNumber = QStringLiteral("（2024）京0105民初%1号").arg(10000 + index);
        QString text;
        switch (index % 3) {
        case 0:
            text = QStringLiteral("【%1】张三您好，%2案件有新的文书送达，请点击链接查看：https://zxfw.court.gov.cn/zxfw/#/pagesAjkj/"
                                  "app/wssd/index?qdbh=%3&sdbh=%4&sdsin=%5 如非本人请忽略。")
                       .arg(court, caseNumber, hex32(index), hex32(index + 1), hex32(index + 2));
            break;
        case 1:
            text = QStringLiteral("【%1】%2，你申请执行与李四、王五借款合同纠纷一案，被执行人李四名下暂无可供执行的财产，"
                                  "现将执行情况告知如下：本案终结本次执行程序。特此告知。")
                       .arg(court, caseNumber);
            break;
        default:
            text = QStringLiteral("【%1】%2案件定于2024年3月5日上午九时在第一法庭开庭，请准时到庭。").arg(court, caseNumber);
            break;
        }
        RawMessageRecord record {.messageID = index + 1, .receivedAt = start.addSecs(index),
                                 .sender = QStringLiteral("+86 12368"), .databaseDate = index};
        // Parity is independent of index % 3: index 0 puts the link wording in text, index 3 puts
        // it in a stored body.
        if (index % 2 == 0)
            record.text = text;
        else
            record.attributedBody = storedBody(text.toUtf8());
        messages.append(record);
    }
    return messages;
}

void parseGeneratedMessages(benchmark::State &state)
{
    const QList<RawMessageRecord> messages = generatedMessages();
    qint64 parsedCount = 0;
    for (auto _ : state) {
        for (const RawMessageRecord &message : messages) {
            const std::optional<ParsedCourtMessage> parsed = CourtMessageParser::parse(message);
            parsedCount += parsed.has_value();
            benchmark::DoNotOptimize(parsed);
        }
    }
    if (parsedCount != static_cast<qint64>(state.iterations()) * messageCount)
        state.SkipWithError("a generated message was not parsed");
    // kIsRate divides the total by elapsed time, which UseRealTime makes wall time.
    state.counters["messages_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * messageCount, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(parseGeneratedMessages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
