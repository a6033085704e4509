/*
 * Pairs each recognition failure with a fixed Chinese message; the constructor passes it to
 * ServiceError and keeps the case itself for comparison.
 */
#include "CourtSummonsRecognitionError.h"

CourtSummonsRecognitionError::CourtSummonsRecognitionError(Case errorCase)
    : ServiceError(messageFor(errorCase))
    , m_case(errorCase)
{
}

QString CourtSummonsRecognitionError::messageFor(Case errorCase)
{
    switch (errorCase) {
    case Case::invalidPDF:
        return QStringLiteral("文件不是有效 PDF");
    case Case::unsafeFile:
        return QStringLiteral("PDF 不是安全的普通文件");
    case Case::fileTooLarge:
        return QStringLiteral("PDF 超过 100 MB 识别上限");
    case Case::unreadablePDF:
        return QStringLiteral("PDF 无法打开");
    case Case::noRecognizableText:
        return QStringLiteral("PDF 文字层和本机 OCR 均未识别到文字");
    }
    // Every case returns above, so a new one needs its message there: reaching this line is
    // undefined behaviour.
    Q_UNREACHABLE();
}
