/*
 * Builds PDF files on disk and checks which case numbers the reader draws from them, first
 * deciding whether a file may be opened at all, then whether the text layer or recognition of the
 * page image supplies the number. The tests pass a path to isSafePDFFile or readEvidence and
 * compare the evidence with the usedOCR and needsRecognition flags. The second argument of
 * readEvidence permits recognition, so passing false isolates the text layer. Expected numbers use
 * full-width parentheses and no blanks, even where the page shows another spelling. The last test
 * repeats the basic read through a mount with changing inode numbers.
 */
#include "CaseFolderPdfs.h"
#include "common/TestMount.h"
#include "common/TestSupport.h"
#include "matching/LocalCaseDirectoryDocumentEvidenceReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {
// This number is 19 characters long, and the character-limit test derives its limit from that
// size.
const QString caseNumber = QStringLiteral("（2024）京0105民初12345号");
// The scanned page shows this number with ASCII parentheses, so a match proves that the reader
// returns the full-width form.
const QString scannedCaseNumber = QStringLiteral("（2023）沪0115执678号");

CaseNumberEvidence textEvidence(const QString &number, const QString &fileName)
{
    return {.caseNumber = number, .source = CaseNumberEvidenceSource::documentText, .sourceName = fileName};
}

CaseNumberEvidence ocrEvidence(const QString &number, const QString &fileName)
{
    return {.caseNumber = number, .source = CaseNumberEvidenceSource::documentOCR, .sourceName = fileName};
}

QByteArray judgment()
{
    // The number stands on a line of its own after the court and the title, so a reader that
    // looked only at the first line would miss it.
    return CaseFolderPdfs::textPdf({QStringLiteral("北京市朝阳区人民法院\n民事判决书\n") + caseNumber});
}

// The scan prints its number with ASCII parentheses, as recognition returns them anyway.
QByteArray scan(const QString &textLayer = {})
{
    return CaseFolderPdfs::scannedPdf({QStringLiteral("上海市浦东新区人民法院"), QStringLiteral("执行裁定书"),
                                       QStringLiteral("(2023)沪0115执678号")},
                                      textLayer);
}

class DocumentEvidenceReaderTest : public testing::Test
{
protected:
    // Only builds a path and creates nothing, so a test can also name a file that does not exist
    // yet.
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        CaseFolderPdfs::writeFile(path(name), bytes);
        return path(name);
    }

    QTemporaryDir m_folder;
    // Keeps the default limits. The test that needs another text limit changes a reader of its
    // own.
    LocalCaseDirectoryDocumentEvidenceReader m_reader;
};

// Which files may be opened at all: the name, the kind of file and its first bytes decide.
struct FileRow {
    // Becomes the suffix of the generated test name, so it must be unique in the table and use
    // only ASCII letters, digits or underscores.
    const char *name;
    // Runs inside the test rather than when the table is built, so the row can work in that test's
    // temporary folder. It returns the path to read, which need not be a regular file or exist.
    std::function<QString(const QString &folder)> makeFile;
    bool yieldsEvidence;
};

QString writeIn(const QString &folder, const char *fileName, const QByteArray &bytes)
{
    // The name may hold a subfolder, as the row that places a PDF inside a folder called 文件夹.pdf
    // does.
    const QString filePath = folder + QLatin1Char('/') + QString::fromUtf8(fileName);
    CaseFolderPdfs::writeFile(filePath, bytes);
    return filePath;
}

// Most rows reuse the same valid judgment and change one property, so a rejection can come only
// from that property. The header "%PDF-" takes five bytes: starting at offset 1019 it ends exactly
// at byte 1024 and is found, while at offset 1020 its last byte falls outside the window. The
// damaged row has a proper header, so it shows that a document that cannot be parsed gives an
// empty result instead of an exception.
const FileRow fileRows[] = {
    {.name = "lowerCaseExtension",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.pdf", judgment()); },
     .yieldsEvidence = true},
    {.name = "upperCaseExtension",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.PDF", judgment()); },
     .yieldsEvidence = true},
    {.name = "otherExtension",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.txt", judgment()); },
     .yieldsEvidence = false},
    {.name = "noExtension",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书", judgment()); },
     .yieldsEvidence = false},
    // The header may start anywhere in the first 1024 bytes, as for every other reader.
    {.name = "blankLineBeforeHeader",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.pdf", "\n" + judgment()); },
     .yieldsEvidence = true},
    {.name = "byteOrderMarkBeforeHeader",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.pdf", "\xEF\xBB\xBF" + judgment()); },
     .yieldsEvidence = true},
    {.name = "headerStartingAt1019",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.pdf", QByteArray(1019, ' ') + judgment()); },
     .yieldsEvidence = true},
    {.name = "headerStartingAt1020",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.pdf", QByteArray(1020, ' ') + judgment()); },
     .yieldsEvidence = false},
    {.name = "shorterThanHeader",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.pdf", "%PDF"); },
     .yieldsEvidence = false},
    {.name = "damagedAfterHeader",
     .makeFile = [](const QString &folder) { return writeIn(folder, "判决书.pdf", "%PDF-1.7\ngarbage"); },
     .yieldsEvidence = false},
    {.name = "symbolicLinkToPdf",
     .makeFile =
         [](const QString &folder) {
             // The target would yield evidence if its own path were passed, so the empty result
             // comes from the link alone.
             const QString target = writeIn(folder, "判决书.pdf", judgment());
             const QString link = folder + QStringLiteral("/链接.pdf");
             QFile::link(target, link);
             return link;
         },
     .yieldsEvidence = false},
    {.name = "folderNamedPdf",
     .makeFile =
         [](const QString &folder) {
             // The PDF inside is valid, but the path handed over is the folder, whose name ends in
             // .pdf. The extension alone must not be enough.
             writeIn(folder, "文件夹.pdf/inside.pdf", judgment());
             return folder + QStringLiteral("/文件夹.pdf");
         },
     .yieldsEvidence = false},
    {.name = "missingFile",
     .makeFile = [](const QString &folder) { return folder + QStringLiteral("/不存在.pdf"); },
     .yieldsEvidence = false},
};

class DocumentEvidenceFileTest : public testing::TestWithParam<FileRow>
{
};

// Recognition is off for every row, so evidence can come only from the text layer. A rejected file
// must give an empty result rather than an error.
TEST_P(DocumentEvidenceFileTest, OpensOnlySafePdfFiles)
{
    QTemporaryDir folder;
    const QString filePath = GetParam().makeFile(folder.path());
    const LocalCaseDirectoryDocumentEvidenceReader reader;

    const DocumentEvidenceResult result = reader.readEvidence(filePath, false);

    if (GetParam().yieldsEvidence) {
        // Evidence carries only the last path segment, not the full path, so the temporary folder
        // must not appear in the expected value.
        const QString fileName = filePath.section(QLatin1Char('/'), -1);
        EXPECT_EQ(result.evidence, QList<CaseNumberEvidence>{textEvidence(caseNumber, fileName)});
    } else {
        EXPECT_TRUE(result.evidence.isEmpty());
    }
    EXPECT_FALSE(result.usedOCR);
}

INSTANTIATE_TEST_SUITE_P(Files, DocumentEvidenceFileTest, testing::ValuesIn(fileRows),
                         [](const testing::TestParamInfo<FileRow> &info) { return info.param.name; });

// The contents are a bare header and blanks, not a parseable document. The check therefore has to
// decide by name, kind, size and leading bytes without parsing.
TEST_F(DocumentEvidenceReaderTest, AcceptsFilesUpToTheSizeLimitInclusive)
{
    QByteArray atLimit = QByteArrayLiteral("%PDF-1.7\n");
    // The header line takes 9 bytes, so 31,457,271 blanks follow and the total is exactly
    // 31,457,280 bytes, or 30 times 1024 times 1024.
    atLimit.append(QByteArray(m_reader.maximumFileSize - atLimit.size(), ' '));
    ASSERT_EQ(atLimit.size(), 31'457'280);
    EXPECT_TRUE(m_reader.isSafePDFFile(write(QStringLiteral("limit.pdf"), atLimit)));
    // One more blank gives 31,457,281 bytes, the smallest size that must be refused.
    EXPECT_FALSE(m_reader.isSafePDFFile(write(QStringLiteral("over.pdf"), atLimit + ' ')));
}

TEST_F(DocumentEvidenceReaderTest, LooksForTheHeaderInTheFirst1024BytesOnly)
{
    EXPECT_TRUE(m_reader.isSafePDFFile(write(QStringLiteral("a.pdf"), "%PDF-1.7\n")));
    // The five header bytes occupy offsets 1019 to 1023, the last ones inside the window. Nothing
    // follows them, so the file is exactly 1024 bytes long.
    EXPECT_TRUE(m_reader.isSafePDFFile(write(QStringLiteral("b.pdf"), QByteArray(1019, '\0') + "%PDF-")));
    EXPECT_FALSE(m_reader.isSafePDFFile(write(QStringLiteral("c.pdf"), QByteArray(1020, '\0') + "%PDF-1.7\n")));
    // These 1023 bytes fit the window, but the closing hyphen is missing, so "%PDF" alone must not
    // count as a header.
    EXPECT_FALSE(m_reader.isSafePDFFile(write(QStringLiteral("d.pdf"), QByteArray(1019, '\0') + "%PDF")));
}

// Recognition is allowed here but must stay unused, because the text layer already holds enough
// characters.
TEST_F(DocumentEvidenceReaderTest, ReportsEachNumberOfTheTextLayerOnceWithTheFileName)
{
    // The second page writes this number with ASCII parentheses and blanks between its parts. It
    // must come back in this normalised form, after the number of the first page, which occurs
    // twice there but is reported once.
    const QString other = QStringLiteral("（2023）京01民终777号");
    const QString filePath = write(QStringLiteral("判决书.pdf"),
                                   CaseFolderPdfs::textPdf({caseNumber + QStringLiteral("\n本院受理") + caseNumber,
                                                            QStringLiteral("原审案号(2023) 京01 民终 777 号")}));

    const DocumentEvidenceResult result = m_reader.readEvidence(filePath, true);

    const QList<CaseNumberEvidence> expected = {textEvidence(caseNumber, QStringLiteral("判决书.pdf")),
                                                textEvidence(other, QStringLiteral("判决书.pdf"))};
    EXPECT_EQ(result.evidence, expected);
    EXPECT_FALSE(result.usedOCR);
}

TEST_F(DocumentEvidenceReaderTest, ReadsOnlyTheLeadingPages)
{
    // Five filler pages push the number to page six, which lies beyond the pages that are read.
    QStringList pages(5, QStringLiteral("本页没有案号，只有正文内容，用于占位。"));
    pages.append(caseNumber);
    const QString sixthPage = write(QStringLiteral("sixth.pdf"), CaseFolderPdfs::textPdf(pages));
    // Dropping one filler moves the number to page five, so the two files together fix the limit
    // at five pages.
    pages.removeAt(4);
    const QString fifthPage = write(QStringLiteral("fifth.pdf"), CaseFolderPdfs::textPdf(pages));

    EXPECT_TRUE(m_reader.readEvidence(sixthPage, false).evidence.isEmpty());
    EXPECT_EQ(m_reader.readEvidence(fifthPage, false).evidence,
              QList<CaseNumberEvidence>{textEvidence(caseNumber, QStringLiteral("fifth.pdf"))});
}

// The limit counts characters of the extracted text, including the line break between the filler
// and the number.
TEST_F(DocumentEvidenceReaderTest, CutsTheTextAtTheCharacterLimit)
{
    const QString filler = QStringLiteral("正文");
    const QString filePath =
        write(QStringLiteral("long.pdf"), CaseFolderPdfs::textPdf({filler + QLatin1Char('\n') + caseNumber}));
    LocalCaseDirectoryDocumentEvidenceReader reader;
    // Two filler characters, one line break and the 19 characters of the number make 22, just
    // enough for the whole number.
    reader.maximumTextLength = 3 + int(caseNumber.size());
    EXPECT_EQ(reader.readEvidence(filePath, false).evidence.size(), 1);
    // At 21 the closing 号 is cut off, and a number without it must not be reported.
    reader.maximumTextLength -= 1;
    EXPECT_TRUE(reader.readEvidence(filePath, false).evidence.isEmpty());
}

TEST_F(DocumentEvidenceReaderTest, RecognisesAScanOnlyWhenAllowed)
{
    const QString filePath = write(QStringLiteral("扫描件.pdf"), scan());

    const DocumentEvidenceResult withoutOCR = m_reader.readEvidence(filePath, false);
    EXPECT_TRUE(withoutOCR.evidence.isEmpty());
    EXPECT_FALSE(withoutOCR.usedOCR);
    // Tells the caller that a later call with recognition allowed could find more, although this
    // call returned nothing.
    EXPECT_TRUE(withoutOCR.needsRecognition);

    const DocumentEvidenceResult withOCR = m_reader.readEvidence(filePath, true);
    EXPECT_EQ(withOCR.evidence, QList<CaseNumberEvidence>{ocrEvidence(scannedCaseNumber, QStringLiteral("扫描件.pdf"))});
    EXPECT_TRUE(withOCR.usedOCR);
}

// A text layer of 20 characters is real text: recognition is not tried even though the page image
// shows a case number. One character less and the page is treated as a scan.
TEST_F(DocumentEvidenceReaderTest, TreatsAShortTextLayerAsAScan)
{
    // The text holds no case number, so evidence from either file could only come from the page
    // image.
    const QString nineteen = QStringLiteral("扫描件第一页扫描件第一页扫描件第一页扫");
    ASSERT_EQ(nineteen.size(), 19);
    const QString shortLayer = write(QStringLiteral("short.pdf"), scan(nineteen));
    const QString fullLayer = write(QStringLiteral("full.pdf"), scan(nineteen + QStringLiteral("描")));

    const DocumentEvidenceResult fromFull = m_reader.readEvidence(fullLayer, true);
    EXPECT_TRUE(fromFull.evidence.isEmpty());
    EXPECT_FALSE(fromFull.usedOCR);
    // Real text: an indexing run need not come back to it for recognition.
    EXPECT_FALSE(m_reader.readEvidence(fullLayer, false).needsRecognition);
    // The short layer is reported as open work here, and the later call with recognition allowed
    // then returns the number from the image.
    EXPECT_TRUE(m_reader.readEvidence(shortLayer, false).needsRecognition);

    const DocumentEvidenceResult fromShort = m_reader.readEvidence(shortLayer, true);
    EXPECT_EQ(fromShort.evidence, QList<CaseNumberEvidence>{ocrEvidence(scannedCaseNumber, QStringLiteral("short.pdf"))});
    EXPECT_TRUE(fromShort.usedOCR);
}

// usedOCR reports that recognition produced text, not that it found a number. A caller that counts
// or limits recognition must go by the flag and not by the evidence.
TEST_F(DocumentEvidenceReaderTest, CountsRecognitionThatFindsNoNumber)
{
    const QString filePath = write(QStringLiteral("照片.pdf"),
                                   CaseFolderPdfs::scannedPdf({QStringLiteral("证据材料目录"), QStringLiteral("第一页")}));

    const DocumentEvidenceResult result = m_reader.readEvidence(filePath, true);

    EXPECT_TRUE(result.evidence.isEmpty());
    EXPECT_TRUE(result.usedOCR);
}

// Unlike the page without a number, an empty page gives recognition nothing to return, so usedOCR
// stays false even though recognition was allowed.
TEST_F(DocumentEvidenceReaderTest, ABlankScanProducesNoText)
{
    const QString filePath = write(QStringLiteral("空白.pdf"), CaseFolderPdfs::scannedPdf({}));

    const DocumentEvidenceResult result = m_reader.readEvidence(filePath, true);

    EXPECT_TRUE(result.evidence.isEmpty());
    EXPECT_FALSE(result.usedOCR);
}
}

// Case folders on a network share whose files show a new inode number at every look are read all the same.
TEST(DocumentEvidenceOnShareTest, ReadsDocumentsWhoseNameShowsANewInodeNumberAtEveryLook)
{
    // An empty reason means the mount can be made. Otherwise the test is skipped, not failed,
    // because the result would say nothing about the reader.
    const QString reason = TestMount::unavailableReason(TestMount::Kind::unstableIdentity);
    if (!reason.isEmpty())
        GTEST_SKIP() << "no test mount on this machine: " << reason.toStdString();
    // Declared before the mount so that it is destroyed after it; the folder that holds both the
    // backing and the share must outlive the mount.
    QTemporaryDir base;
    const QString backing = base.filePath(QStringLiteral("backing"));
    ASSERT_TRUE(QDir().mkpath(backing));
    const TestMount share(TestMount::Kind::unstableIdentity, backing, base.filePath(QStringLiteral("share")));
    ASSERT_TRUE(share.isMounted()) << share.skipReason().toStdString();
    const QString filePath = share.path() + QStringLiteral("/判决书.pdf");
    // Written through the share and not into the backing folder, so both writing and reading use
    // the path with the changing inode numbers.
    CaseFolderPdfs::writeFile(filePath, judgment());

    const LocalCaseDirectoryDocumentEvidenceReader reader;
    // Checked apart from readEvidence so that a failure shows whether the file was refused or its
    // content was not read.
    EXPECT_TRUE(reader.isSafePDFFile(filePath));
    EXPECT_EQ(reader.readEvidence(filePath, false).evidence,
              QList<CaseNumberEvidence>{textEvidence(caseNumber, QStringLiteral("判决书.pdf"))});
}
