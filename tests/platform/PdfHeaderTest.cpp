/*
 * Runs a table of leading bytes through the header search, which must find a PDF marker only when
 * the whole of it lies within the first 1024 bytes.
 */
#include "platform/pdf/PdfHeader.h"

#include <gtest/gtest.h>

namespace {
struct PdfHeaderRow {
    const char *name;
    QByteArray leadingBytes;
    bool isPDF;
};

QByteArray headerAfter(qsizetype count, const QByteArray &header = "%PDF-1.7\n")
{
    return QByteArray(count, '\0') + header;
}

// The marker %PDF- is five bytes long: after 1019 others it ends on byte 1024 and counts, after
// 1020 its last byte is byte 1025 and it does not.
const PdfHeaderRow pdfHeaderRows[] = {
    {"atTheStart", "%PDF-1.7\n", true},
    {"afterOneBlank", " %PDF-1.4", true},
    {"endingOnTheLastSearchedByte", headerAfter(1019, "%PDF-"), true},
    {"startingOnTheLastPossibleByte", headerAfter(1019), true},
    // Its first four bytes are still within the searched bytes.
    {"startingOneBytePastIt", headerAfter(1020, "%PDF-"), false},
    {"furtherIn", headerAfter(4000), false},
    {"shorterThanAHeader", "%PDF", false},
    {"empty", "", false},
    {"anotherFormat", "<html>请登录</html>", false},
};

class PdfHeaderTest : public testing::TestWithParam<PdfHeaderRow>
{
};

TEST_P(PdfHeaderTest, IsFoundOnlyWhollyWithinTheFirst1024Bytes)
{
    EXPECT_EQ(PdfHeader::isFoundIn(GetParam().leadingBytes), GetParam().isPDF);
}

// The names become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Rows, PdfHeaderTest, testing::ValuesIn(pdfHeaderRows),
                         [](const testing::TestParamInfo<PdfHeaderRow> &info) { return info.param.name; });
}
