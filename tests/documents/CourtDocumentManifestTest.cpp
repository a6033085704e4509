/*
 * Feeds JSON texts to CourtDocumentManifest::parse and compares either the documents it returns or
 * the error it throws. One table holds manifests that must be read, the other those that must be
 * refused as a whole. The two together draw the line between them: an entry that cannot be used is
 * dropped, while a wrong code or a wrong shape of the data rejects everything.
 */
#include "documents/CourtDocumentManifest.h"
#include "model/CourtDownloadError.h"
#include "model/CourtRemoteDocument.h"

#include "common/TestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {
const CourtLinkPolicy policy(CourtHosts{.deliveryPageHost = QStringLiteral("zxfw.court.gov.cn"),
                                        .documentStorageHost = QStringLiteral("oss.court.example")});

// Builds an expected document literally, without the policy's name clean-up or address check, so a
// row cannot pass by repeating a mistake of the code under test.
CourtRemoteDocument document(const char *filename, const char *url)
{
    return {.filename = QString::fromUtf8(filename), .remoteURL = QUrl(QString::fromUtf8(url))};
}

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct ManifestRow {
    const char *name;
    const char *json;
    QList<CourtRemoteDocument> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// row type.
void PrintTo(const ManifestRow &row, std::ostream *stream)
{
    *stream << row.name;
}

const ManifestRow manifestRows[] = {
    {"stringCodeSingleObjectNameFromPath", R"({"code":"200","data":{"wjlj":"/files/b.pdf"}})",
     {document("b.pdf", "https://oss.court.example/files/b.pdf")}},
    {"emptyList", R"({"code":200,"data":[]})", {}},
    {"fractionalCodeTruncated", R"({"code":200.9,"data":[]})", {}},
    {"announcedNameWins",
     R"({"code":200,"data":[{"wjlj":"files/x1.pdf","c_stbh":"%E4%BC%A0%E7%A5%A8.pdf"}]})",
     {document("传票.pdf", "https://oss.court.example/files/x1.pdf")}},
    {"nonStringNameFallsBackToPath", R"({"code":200,"data":[{"wjlj":"/f/c.pdf","c_stbh":7}]})",
     {document("c.pdf", "https://oss.court.example/f/c.pdf")}},
    {"emptyAnnouncedNameSkipsEntry", R"({"code":200,"data":[{"wjlj":"/f/c.pdf","c_stbh":""}]})", {}},
    {"equalEntriesOnce",
     R"({"code":200,"data":[{"wjlj":"/f/a.pdf","c_stbh":"a.pdf"},{"wjlj":"/f/a.pdf","c_stbh":"a.pdf"},
        {"wjlj":"/f/a.pdf","c_stbh":"b.pdf"}]})",
     {document("a.pdf", "https://oss.court.example/f/a.pdf"), document("b.pdf", "https://oss.court.example/f/a.pdf")}},
    {"badEntriesSkippedOthersKept",
     R"({"code":200,"data":[{"wjlj":"http://oss.court.example/f/a.pdf"},{"wjlj":"https://evil.example/f/e.pdf"},
        {"wjlj":""},{"c_stbh":"n.pdf"},{"wjlj":"/f/a.docx"},{"wjlj":"/f/ok.pdf"}]})",
     {document("ok.pdf", "https://oss.court.example/f/ok.pdf")}},
};

class ManifestTest : public testing::TestWithParam<ManifestRow> {};

TEST_P(ManifestTest, ReadsTheDocumentsInOrder)
{
    const ManifestRow &row = GetParam();
    // Comparing whole lists checks order and count as well as content.
    EXPECT_EQ(CourtDocumentManifest::parse(QByteArray(row.json), policy), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ManifestTest, testing::ValuesIn(manifestRows),
                         [](const testing::TestParamInfo<ManifestRow> &info) { return info.param.name; });

struct InvalidManifestRow {
    const char *name;
    const char *json;
};

void PrintTo(const InvalidManifestRow &row, std::ostream *stream)
{
    *stream << row.name;
}

// In the last row the bare 1 spoils the list although the entry before it is good.
const InvalidManifestRow invalidManifestRows[] = {
    {"notJson", "{code:200"},
    {"topLevelArray", R"([{"code":200,"data":[]}])"},
    {"codeZero", R"({"code":0,"data":[]})"},
    {"codeMissing", R"({"data":[]})"},
    {"codeStringWithBlank", R"({"code":"200 ","data":[]})"},
    {"codeTrue", R"({"code":true,"data":[]})"},
    {"dataMissing", R"({"code":200})"},
    {"dataNull", R"({"code":200,"data":null})"},
    {"dataString", R"({"code":200,"data":"/f/a.pdf"})"},
    {"dataArrayWithNonObject", R"({"code":200,"data":[{"wjlj":"/f/a.pdf"},1]})"},
};

class InvalidManifestTest : public testing::TestWithParam<InvalidManifestRow> {};

TEST_P(InvalidManifestTest, ThrowsInvalidManifest)
{
    try {
        CourtDocumentManifest::parse(QByteArray(GetParam().json), policy);
        // FAIL leaves the test at once; an exception of another type would escape the catch and
        // fail the test too.
        FAIL() << "the manifest was accepted";
    } catch (const CourtDownloadError &error) {
        EXPECT_EQ(error.errorCase(), CourtDownloadError::Case::invalidManifest);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, InvalidManifestTest, testing::ValuesIn(invalidManifestRows),
                         [](const testing::TestParamInfo<InvalidManifestRow> &info) { return info.param.name; });
}
