/*
 * Merges real files in a temporary staging folder and checks the result, the error and what is
 * left on disk. The PDF builders at the top feed a fixture that stages two good sources, with
 * three pages between them, and each test then changes the files, the limits or the folder before
 * it awaits a merge. Two tables drive the parameterised tests: one pairs a single broken condition
 * with its error, the other pairs a hostile PDF with its page count. The last tests pass the
 * merger a hook that fails or swaps files at a named checkpoint.
 */
#include "documents/NativeStagedPDFMerger.h"
#include "documents/StagedPDFMergeError.h"
#include "platform/core/DateFormats.h"
#include "platform/files/PosixFiles.h"
#include "platform/files/SafeFiles.h"
#include "platform/files/Sha256.h"
#include "platform/pdf/PdfDocument.h"

#include "common/TestSupport.h"
#include "common/AwaitTask.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

// GoogleTest finds this by argument-dependent lookup, which searches the namespace of the error
// type. Inside the unnamed namespace below it would not be found, and failed comparisons would
// lose the readable text.
void PrintTo(const StagedPDFMergeError &error, std::ostream *stream)
{
    *stream << error.what();
}

namespace {
using Case = StagedPDFMergeError::Case;
using Kind = StagedPDFMergeCheckpoint::Kind;

// The UUID is given in upper case and the folder name as a separate lower-case literal without
// braces. Deriving one from the other would stop the tests from pinning how a task maps to its
// folder.
const QUuid taskID(QStringLiteral("{6F1C2E4A-0B3D-4C5E-9F60-718293A4B5C6}"));
const QString taskFolderName = QStringLiteral("6f1c2e4a-0b3d-4c5e-9f60-718293a4b5c6");
// 08:30:00 on 1 March 2024 in Shanghai.
const QDateTime mergedAt(QDate(2024, 3, 1), QTime(0, 30), QTimeZone::utc());
// The name expected while it is still free in the task folder. Once other sources hold it, a time
// stamp is added to the stem.
const QString outputName = QStringLiteral("已下载文件合并.pdf");

// A real PDF with one line of text per page.
QByteArray pdfWithPages(const QStringList &pageTexts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter first and the writer second, and only then is the
        // buffer read. Ending the painter is what completes the PDF, so returning the data earlier
        // would give a truncated file.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Tessarune tests"));
        QPainter painter(&writer);
        for (qsizetype index = 0; index < pageTexts.size(); ++index) {
            // The writer starts with a page already open, so two texts need one new page. An empty
            // list would still give one blank page.
            if (index > 0)
                writer.newPage();
            painter.drawText(400, 600, pageTexts.at(index));
        }
    }
    return buffer.data();
}

// A PDF assembled object by object, with a correct cross-reference table.
QByteArray handWrittenPdf(const QList<QByteArray> &objects, const QByteArray &trailerEntries = {})
{
    // The header is 9 bytes long, so the first object starts at offset 9.
    QByteArray bytes = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < objects.size(); ++index) {
        // The offset must be taken before the object is appended, because the cross-reference
        // table points at the first digit of "1 0 obj".
        offsets.append(bytes.size());
        // Object numbers follow list positions from 1. The trailer names object 1 as the root, so
        // callers must put the catalog first and number their own references to match.
        bytes += QByteArray::number(index + 1) + " 0 obj\n" + objects.at(index) + "\nendobj\n";
    }
    const qsizetype table = bytes.size();
    // The count is one more than the number of objects because entry 0, the head of the free list,
    // belongs to the table too.
    bytes += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Readers seek into this table by entry number, so each entry has to be exactly 20 bytes.
    // Offset 9 becomes "0000000009 00000 n " and a line feed.
    for (const qsizetype offset : offsets)
        bytes += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    bytes += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailerEntries
        + " >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return bytes;
}

// Encrypted with a user password nobody knows: readers must refuse to open its pages.
QByteArray passwordLockedPdf()
{
    // 32 bytes written as 64 hex digits, the length that revision 2 of the standard handler
    // expects for both password entries. They were not computed from a password, so the empty one
    // does not open the file either.
    const QByteArray digest32 = QByteArray(32, '\x5a').toHex();
    // The fourth object is the encryption dictionary. No page refers to it; only the /Encrypt
    // entry in the trailer makes it take effect.
    return handWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                           "<< /Filter /Standard /V 1 /R 2 /O <" + digest32 + "> /U <" + digest32 + "> /P -4 >>"},
                          "/Encrypt 4 0 R /ID [<00112233445566778899aabbccddeeff><00112233445566778899aabbccddeeff>]");
}

QByteArray pdfWithoutPages()
{
    // The structure is valid and the file opens with a page count of 0, so a source like this has
    // to be refused for having no pages, not for being damaged.
    return handWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

// One page under `levels` nested page-tree nodes, each the only child of the one above. `catalogNode`
// is the node the catalog names, counted from the top (0).
QByteArray nestedPageTree(int levels, int catalogNode = 0)
{
    // Level n is object n + 2, since the catalog is object 1. With 20000 levels, catalogNode 19999
    // names object 20001, the node right above the page: the way down is short, but the chain of
    // parents above it is long.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages " + QByteArray::number(2 + catalogNode) + " 0 R >>"};
    for (int level = 0; level < levels; ++level) {
        // With two levels, object 2 has child 3 and no parent, object 3 has child 4 and parent 2,
        // and object 4 is the page with parent 3.
        const QByteArray parent = level == 0 ? QByteArray() : " /Parent " + QByteArray::number(level + 1) + " 0 R";
        objects.append("<< /Type /Pages /Kids [" + QByteArray::number(level + 3) + " 0 R] /Count 1" + parent + " >>");
    }
    objects.append("<< /Type /Page /Parent " + QByteArray::number(levels + 1) + " 0 R /MediaBox [0 0 595 842] >>");
    return handWrittenPdf(objects);
}

// The root's second child is a node whose only child is the root again.
QByteArray pageTreeLoop()
{
    // Object 3 is a good page, so a reader finds something valid before object 4 sends it back to
    // object 2. Code that walks the tree without remembering its path would not finish.
    return handWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                           "<< /Type /Pages /Kids [2 0 R] /Parent 2 0 R /Count 1 >>"});
}

// The catalog names an inner node whose parents lead back to it.
QByteArray parentLoop()
{
    // Going down is harmless here: object 2 leads straight to the page, object 4. Only a walk
    // upwards, as for inherited attributes, circles between objects 2 and 3.
    return handWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 /Parent 3 0 R >>",
                           "<< /Type /Pages /Kids [2 0 R] /Count 1 /Parent 2 0 R >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"});
}

// One page carrying a value nested `levels` deep: `open` and `close` wrap each level.
QByteArray pageWithNestedValue(int levels, const QByteArray &open, const QByteArray &close)
{
    // Two levels of "[" and "]" give "[[]]". The whole value sits inside the page object, so it
    // strains the parser's nesting and not the following of references.
    const QByteArray value = open.repeated(levels) + close.repeated(levels);
    return handWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Nested " + value + " >>"});
}

// One page whose dictionary starts a chain of `length` objects, each naming the next.
QByteArray pageWithChain(int length)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Next 4 0 R >>"};
    // Link n is object n + 3, after the three fixed objects, and names object n + 4. A length of 2
    // gives object 4 pointing to object 5, which is empty. The length must be at least 1, because
    // the page names object 4 in any case.
    for (int link = 1; link <= length; ++link)
        objects.append(link < length ? "<< /Next " + QByteArray::number(link + 4) + " 0 R >>" : "<< >>");
    return handWrittenPdf(objects);
}

// One page painting a form that paints the next, `depth` forms deep.
QByteArray pageWithNestedForms(int depth)
{
    // The resource is called /F because each content stream here is the five bytes "/F Do", which
    // also fixes the /Length of 5.
    const auto painting = [](int object) {
        return "/Resources << /XObject << /F " + QByteArray::number(object) + " 0 R >> >>";
    };
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R " + painting(5)
                                  + " >>",
                              "<< /Length 5 >>\nstream\n/F Do\nendstream"};
    for (int form = 1; form <= depth; ++form) {
        // Form n is object n + 4, so its resources name object n + 5. The deepest form gets no
        // resources, which ends the nesting. The depth must be at least 1, as the page names
        // object 5 in any case.
        const QByteArray resources = form < depth ? painting(form + 5) + ' ' : QByteArray();
        objects.append("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] " + resources
                       + "/Length 5 >>\nstream\n/F Do\nendstream");
    }
    return handWrittenPdf(objects);
}

QString sha256Of(const QByteArray &bytes)
{
    return Sha256::hex(Sha256::ofBytes(bytes));
}

// The path must exist, since the status is used without a check for an absent value.
quint32 modeOf(const QString &path)
{
    return PosixFiles::status(path)->mode;
}

// GoogleTest builds a new fixture for each test, so no staged file, limit or folder carries over.
// The members are public because the row functions below change them from outside the class.
class NativeStagedPDFMergerTest : public testing::Test
{
public:
    void SetUp() override
    {
        // A failed ASSERT here ends the setup, and GoogleTest then skips the test body, so no test
        // runs on a half-built folder.
        ASSERT_TRUE(home.isValid());
        root = home.path() + QStringLiteral("/DownloadStaging");
        folder = root + QLatin1Char('/') + taskFolderName;
        ASSERT_TRUE(QDir().mkpath(folder));
        first = stage(QStringLiteral("判决书.pdf"), firstBytes);
        second = stage(QStringLiteral("b.pdf"), secondBytes);
    }

    // A staged file as the stager leaves it: private, with its digest recorded.
    DeliveryDocument stage(const QString &name, const QByteArray &bytes, const QString &inFolder = {})
    {
        // An empty inFolder means the task folder. Staging a name again overwrites the file: after
        // a new "b.pdf" the member `second` still holds the old digest, so tests must merge the
        // returned document instead.
        const QString path = (inFolder.isEmpty() ? folder : inFolder) + QLatin1Char('/') + name;
        writeTestFile(path, bytes);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return {.id = QUuid::createUuid(), .name = name, .sha256 = sha256Of(bytes), .localPath = path};
    }

    // The time is passed in UTC together with the Shanghai zone, so a stamp in a file name shows
    // whether the merger converts it. A failure inside the task comes out of here as an exception.
    StagedPDFMergeResult merge(NativeStagedPDFMerger &merger, const QList<DeliveryDocument> &documents)
    {
        return awaitTask(merger.mergeStagedPDFs(taskID, documents, mergedAt, DateFormats::shanghai()));
    }

    // Returns the error so that tests can compare it whole. If the merge succeeds, the failure is
    // recorded here and the empty result also differs from the error the caller expects.
    // Exceptions of another type pass through and fail the test.
    std::optional<StagedPDFMergeError> mergeError(NativeStagedPDFMerger &withMerger,
                                                  const QList<DeliveryDocument> &documents)
    {
        try {
            merge(withMerger, documents);
        } catch (const StagedPDFMergeError &error) {
            return error;
        }
        ADD_FAILURE() << "the merge did not fail";
        return std::nullopt;
    }

    QStringList entries() const
    {
        // Temporary files start with a dot and show up only with the Hidden flag; dangling links
        // need System. Sorting by name gives a fixed order, so tests can compare whole lists:
        // "b.pdf", then "判决书.pdf", then the output.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QStringList temporaryFiles() const { return entries().filter(QStringLiteral(".pdf-merge-")); }

    // Removes itself with all its contents when the fixture is destroyed. Files that tests place
    // beside the staging root, such as link targets, go with it.
    QTemporaryDir home;
    QString root;
    QString folder;
    // Kept as members because a drawn PDF carries its creation time: drawing it again for a
    // comparison could give different bytes.
    const QByteArray firstBytes = pdfWithPages({QStringLiteral("first-page-one"), QStringLiteral("first-page-two")});
    const QByteArray secondBytes = pdfWithPages({QStringLiteral("second-page-one")});
    DeliveryDocument first;
    DeliveryDocument second;
    // Rows lower these before the merger is constructed, since the limits are handed over in its
    // constructor.
    NativeStagedPDFMerger::Limits limits;
};

TEST_F(NativeStagedPDFMergerTest, CopiesEveryPageInDocumentOrderIntoOnePrivateFile)
{
    NativeStagedPDFMerger rootMerger(root);
    DeliveryDocument upperCaseDigest = second;
    // Recorded digests may be in upper or lower case; the merge must accept this one as matching
    // the same file.
    upperCaseDigest.sha256 = second.sha256->toUpper();

    const StagedPDFMergeResult result = merge(rootMerger, {first, upperCaseDigest});

    const QString outputPath = folder + QLatin1Char('/') + outputName;
    EXPECT_EQ(result.outputPath, outputPath);
    EXPECT_EQ(result.sourceDocumentNames, QStringList({QStringLiteral("判决书.pdf"), QStringLiteral("b.pdf")}));
    EXPECT_EQ(result.pageCount, 3);
    EXPECT_FALSE(result.reusedExistingOutput);
    EXPECT_EQ(result.outputSHA256, sha256Of(readTestFile(outputPath)));
    EXPECT_EQ(modeOf(outputPath), 0600u);
    // The full listing also proves that no temporary file stayed behind.
    EXPECT_EQ(entries(), QStringList({QStringLiteral("b.pdf"), QStringLiteral("判决书.pdf"), outputName}));

    const std::unique_ptr<PdfDocument> merged = PdfDocument::open(outputPath);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->pageCount(), 3);
    EXPECT_TRUE(merged->pageText(0).contains(QStringLiteral("first-page-one")));
    EXPECT_TRUE(merged->pageText(1).contains(QStringLiteral("first-page-two")));
    EXPECT_TRUE(merged->pageText(2).contains(QStringLiteral("second-page-one")));
    EXPECT_EQ(merged->creator(), QStringLiteral("泰萨伦"));
    // The fingerprint covers the names and digests in merge order and is written into the subject,
    // so the output itself records which sources it was made from.
    const QString fingerprint = NativeStagedPDFMerger::sourceFingerprint({first.name, second.name},
                                                                         {*first.sha256, *second.sha256});
    EXPECT_EQ(merged->subject(), QStringLiteral("泰萨伦合并来源:") + fingerprint);
    EXPECT_TRUE(merged->producer().isEmpty());

    // The sources are read, never touched.
    EXPECT_EQ(readTestFile(*first.localPath), firstBytes);
    EXPECT_EQ(readTestFile(*second.localPath), secondBytes);
}

TEST_F(NativeStagedPDFMergerTest, FingerprintHashesNameLengthsNamesAndDigestsInOrder)
{
    const QString digestA = QString(64, QLatin1Char('a'));
    const QString digestB = QString(64, QLatin1Char('b'));
    // The lengths count UTF-8 bytes, not characters: three Chinese characters at 3 bytes each plus
    // ".pdf" make 13. The length marks where a name ends, so a name that contains a line break
    // cannot pass for two entries.
    const QByteArray text = "13:判决书.pdf\n" + digestA.toLatin1() + "\n5:b.pdf\n" + digestB.toLatin1() + "\n";

    EXPECT_EQ(NativeStagedPDFMerger::sourceFingerprint({QStringLiteral("判决书.pdf"), QStringLiteral("b.pdf")},
                                                       {digestA, digestB.toUpper()}),
              sha256Of(text));
    // Names and digests are swapped together, so each pair is still right and only the order
    // differs. That alone must change the fingerprint, because it changes the page order.
    EXPECT_NE(NativeStagedPDFMerger::sourceFingerprint({QStringLiteral("b.pdf"), QStringLiteral("判决书.pdf")},
                                                       {digestB, digestA}),
              sha256Of(text));
}

TEST_F(NativeStagedPDFMergerTest, MergingAgainReusesTheOutputWithoutWriting)
{
    NativeStagedPDFMerger rootMerger(root);
    const StagedPDFMergeResult written = merge(rootMerger, {first, second});
    const QByteArray bytes = readTestFile(written.outputPath);
    // Comparing bytes alone would miss a rewrite, since the same sources give the same bytes. The
    // identity tells whether it is still the same file on disk.
    const std::optional<FileIdentity> identity = SafeFiles::identity(written.outputPath);

    const StagedPDFMergeResult cached = merge(rootMerger, {first, second});
    EXPECT_TRUE(cached.reusedExistingOutput);
    EXPECT_EQ(cached.outputPath, written.outputPath);
    EXPECT_EQ(cached.outputSHA256, written.outputSHA256);
    EXPECT_EQ(cached.pageCount, 3);

    // A merger started later finds the same file in the folder.
    NativeStagedPDFMerger restarted(root);
    const StagedPDFMergeResult found = merge(restarted, {first, second});
    EXPECT_TRUE(found.reusedExistingOutput);
    EXPECT_EQ(found.outputPath, written.outputPath);
    EXPECT_EQ(found.outputSHA256, written.outputSHA256);

    EXPECT_EQ(readTestFile(written.outputPath), bytes);
    EXPECT_EQ(SafeFiles::identity(written.outputPath), identity);
    // One match for the stem means that neither repeat added a stamped copy beside the first
    // output.
    EXPECT_EQ(entries().filter(NativeStagedPDFMerger::outputStem()), QStringList({outputName}));
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(NativeStagedPDFMergerTest, SameSourcesGiveByteIdenticalOutputAfterTheFileWasDeleted)
{
    NativeStagedPDFMerger rootMerger(root);
    const StagedPDFMergeResult written = merge(rootMerger, {first, second});
    const QByteArray bytes = readTestFile(written.outputPath);
    ASSERT_TRUE(QFile::remove(written.outputPath));

    // The same merger is used again, so anything it remembers from the first merge must not stand
    // in for a file that is gone.
    const StagedPDFMergeResult rewritten = merge(rootMerger, {first, second});
    EXPECT_FALSE(rewritten.reusedExistingOutput);
    EXPECT_EQ(rewritten.outputPath, written.outputPath);
    // Equal bytes mean that nothing that varies between runs, such as a clock reading or a random
    // identifier, may enter the output.
    EXPECT_EQ(readTestFile(rewritten.outputPath), bytes);
    EXPECT_EQ(rewritten, written);
}

TEST_F(NativeStagedPDFMergerTest, DifferentSourcesGetStampedNamesAndNothingIsReplaced)
{
    NativeStagedPDFMerger rootMerger(root);
    const DeliveryDocument third = stage(QStringLiteral("c.pdf"), pdfWithPages({QStringLiteral("third")}));
    const StagedPDFMergeResult firstMerge = merge(rootMerger, {first, second});
    const QByteArray firstOutput = readTestFile(firstMerge.outputPath);

    // The same two files in another order count as different sources, because the pages come out
    // in another order.
    const StagedPDFMergeResult reordered = merge(rootMerger, {second, first});
    const StagedPDFMergeResult other = merge(rootMerger, {first, third});

    // The plain name is taken by the first merge, so the stamp is used: 00:30 UTC is 08:30 in
    // Shanghai. The next merge has the same time and finds that name taken too, so it gets "-2".
    EXPECT_EQ(reordered.outputPath, folder + QStringLiteral("/已下载文件合并-20240301-083000.pdf"));
    EXPECT_EQ(other.outputPath, folder + QStringLiteral("/已下载文件合并-20240301-083000-2.pdf"));
    EXPECT_FALSE(reordered.reusedExistingOutput);
    EXPECT_FALSE(other.reusedExistingOutput);
    EXPECT_EQ(readTestFile(firstMerge.outputPath), firstOutput);
    const std::unique_ptr<PdfDocument> merged = PdfDocument::open(reordered.outputPath);
    ASSERT_TRUE(merged);
    EXPECT_TRUE(merged->pageText(0).contains(QStringLiteral("second-page-one")));
}

TEST_F(NativeStagedPDFMergerTest, MergesStartedTogetherRunOneAfterTheOther)
{
    NativeStagedPDFMerger rootMerger(root);
    // A QCoro task starts running when it is called, so both merges are under way before either is
    // awaited. The second must wait for the first and then find its output; otherwise both could
    // write a file.
    QCoro::Task<StagedPDFMergeResult> one =
        rootMerger.mergeStagedPDFs(taskID, {first, second}, mergedAt, DateFormats::shanghai());
    QCoro::Task<StagedPDFMergeResult> two =
        rootMerger.mergeStagedPDFs(taskID, {first, second}, mergedAt, DateFormats::shanghai());

    const StagedPDFMergeResult firstResult = awaitTask(std::move(one));
    const StagedPDFMergeResult secondResult = awaitTask(std::move(two));
    EXPECT_FALSE(firstResult.reusedExistingOutput);
    EXPECT_TRUE(secondResult.reusedExistingOutput);
    EXPECT_EQ(secondResult.outputPath, firstResult.outputPath);
    EXPECT_EQ(entries().filter(NativeStagedPDFMerger::outputStem()), QStringList({outputName}));
}

TEST_F(NativeStagedPDFMergerTest, LimitsAreInclusive)
{
    const qint64 larger = std::max(firstBytes.size(), secondBytes.size());
    // Both limits are set to exactly what the sources need. The error table has the other side of
    // each boundary, one byte lower.
    NativeStagedPDFMerger limited(root, {}, {.sourceBytes = larger, .batchBytes = firstBytes.size() + secondBytes.size()});
    EXPECT_EQ(merge(limited, {first, second}).pageCount, 3);
}

TEST_F(NativeStagedPDFMergerTest, LinkPlantedAtTheOutputNameIsNeverFollowed)
{
    const QString elsewhere = home.path() + QStringLiteral("/elsewhere.pdf");
    writeTestFile(elsewhere, secondBytes);
    // The link leads to a valid PDF outside the staging root. Following it would either overwrite
    // that file or take it for an earlier output.
    ASSERT_TRUE(QFile::link(elsewhere, folder + QLatin1Char('/') + outputName));
    NativeStagedPDFMerger rootMerger(root);

    EXPECT_EQ(mergeError(rootMerger, {first, second}), StagedPDFMergeError(Case::unsafeOutput));
    EXPECT_EQ(readTestFile(elsewhere), secondBytes);
    // The link itself must still be there: the merger refuses the name and does not clear it.
    EXPECT_EQ(PosixFiles::status(folder + QLatin1Char('/') + outputName)->kind, FileKind::symbolicLink);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// One broken condition and the exact error it must give. The preparation is a plain function
// pointer, so its lambdas capture nothing and reach the staged files through the fixture they are
// given.
struct ErrorRow {
    // Becomes part of the test name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char *name;
    // Changes the staged files, the limits or the folders, and returns the documents to merge.
    QList<DeliveryDocument> (*prepare)(NativeStagedPDFMergerTest &test);
    StagedPDFMergeError expected;
};

// The bad source is called "b.pdf" in each row that uses this, whatever its place in the list, so
// the error must name that document.
StagedPDFMergeError forSecond(Case errorCase)
{
    return StagedPDFMergeError::forDocument(errorCase, QStringLiteral("b.pdf"));
}

const ErrorRow errorRows[] = {
    {"oneDocument", [](NativeStagedPDFMergerTest &test) { return QList{test.first}; },
     StagedPDFMergeError::insufficientSourcePDFs(1)},
    {"noLocalPath",
     [](NativeStagedPDFMergerTest &test) {
         test.second.localPath.reset();
         return QList{test.first, test.second};
     },
     forSecond(Case::sourcePathMissing)},
    {"sourceInSubfolder",
     [](NativeStagedPDFMergerTest &test) {
         const DeliveryDocument nested = test.stage(QStringLiteral("b.pdf"), test.secondBytes, test.folder + QStringLiteral("/sub"));
         return QList{test.first, nested};
     },
     forSecond(Case::sourceOutsideTaskStaging)},
    {"sourceInAnotherTaskFolder",
     [](NativeStagedPDFMergerTest &test) {
         const DeliveryDocument other = test.stage(QStringLiteral("b.pdf"), test.secondBytes, test.root + QStringLiteral("/other"));
         return QList{test.first, other};
     },
     forSecond(Case::sourceOutsideTaskStaging)},
    {"dotDotLeavesTheFolder",
     [](NativeStagedPDFMergerTest &test) {
         DeliveryDocument outside = test.stage(QStringLiteral("b.pdf"), test.secondBytes, test.root);
         // The file exists, its digest is right and its path begins with the task folder's path.
         // Only resolving the ".." shows that it lies one level higher, so a check on the start of
         // the text would let it through.
         outside.localPath = test.folder + QStringLiteral("/../b.pdf");
         return QList{test.first, outside};
     },
     forSecond(Case::sourceOutsideTaskStaging)},
    {"sourceDeleted",
     [](NativeStagedPDFMergerTest &test) {
         QFile::remove(*test.second.localPath);
         return QList{test.first, test.second};
     },
     forSecond(Case::sourceMissing)},
    {"danglingLink",
     [](NativeStagedPDFMergerTest &test) {
         QFile::remove(*test.second.localPath);
         // The link's target does not exist, and the expected case is a missing source. The next
         // row has a link whose target exists, which is an unsafe source instead.
         QFile::link(test.home.path() + QStringLiteral("/nowhere.pdf"), *test.second.localPath);
         return QList{test.first, test.second};
     },
     forSecond(Case::sourceMissing)},
    {"linkToAPdfElsewhere",
     [](NativeStagedPDFMergerTest &test) {
         const QString elsewhere = test.home.path() + QStringLiteral("/elsewhere.pdf");
         writeTestFile(elsewhere, test.secondBytes);
         QFile::remove(*test.second.localPath);
         // The target holds the very bytes the digest was made from, so the hash check would pass.
         // The refusal has to come from the link.
         QFile::link(elsewhere, *test.second.localPath);
         return QList{test.first, test.second};
     },
     forSecond(Case::unsafeSource)},
    {"folderUnderTheSourceName",
     [](NativeStagedPDFMergerTest &test) {
         QFile::remove(*test.second.localPath);
         QDir().mkpath(*test.second.localPath);
         return QList{test.first, test.second};
     },
     forSecond(Case::unsafeSource)},
    {"sameFileTwice",
     [](NativeStagedPDFMergerTest &test) {
         // The new id and name make it look like another document, but the path is the same. The
         // error names the second mention, not the first.
         DeliveryDocument again = test.first;
         again.id = QUuid::createUuid();
         again.name = QStringLiteral("b.pdf");
         return QList{test.first, again};
     },
     forSecond(Case::unsafeSource)},
    {"emptyDigest",
     [](NativeStagedPDFMergerTest &test) {
         // This sets the optional to an empty string rather than clearing it, so testing only
         // whether a digest is present would not catch it.
         test.second.sha256 = QString();
         return QList{test.first, test.second};
     },
     forSecond(Case::sourceHashMissing)},
    {"digestOfOtherBytes",
     [](NativeStagedPDFMergerTest &test) {
         test.second.sha256 = test.first.sha256;
         return QList{test.first, test.second};
     },
     forSecond(Case::sourceHashMismatch)},
    {"passwordLockedPdf",
     [](NativeStagedPDFMergerTest &test) {
         // Staging again records the digest of the locked file, so the hash check passes and the
         // error comes from reading the PDF. The next two rows work the same way.
         return QList{test.first, test.stage(QStringLiteral("b.pdf"), passwordLockedPdf())};
     },
     forSecond(Case::sourceIsNotPDF)},
    {"notAPdf",
     [](NativeStagedPDFMergerTest &test) {
         return QList{test.first, test.stage(QStringLiteral("b.pdf"), "%PDF-1.7\nnot really\n")};
     },
     forSecond(Case::sourceIsNotPDF)},
    {"pdfWithoutPages",
     [](NativeStagedPDFMergerTest &test) {
         return QList{test.first, test.stage(QStringLiteral("b.pdf"), pdfWithoutPages())};
     },
     forSecond(Case::sourceIsNotPDF)},
    {"sourceOneByteOverTheLimit",
     [](NativeStagedPDFMergerTest &test) {
         test.limits.sourceBytes = test.secondBytes.size() - 1;
         // The small source goes first so that it is the one reported, whether or not the other
         // also exceeds the lowered limit.
         return QList{test.second, test.first};
     },
     forSecond(Case::sourceTooLarge)},
    {"batchOneByteOverTheLimit",
     [](NativeStagedPDFMergerTest &test) {
         test.limits.batchBytes = test.firstBytes.size() + test.secondBytes.size() - 1;
         return QList{test.first, test.second};
     },
     StagedPDFMergeError(Case::batchTooLarge)},
    {"outputOverTheLimit",
     [](NativeStagedPDFMergerTest &test) {
         // The sources stay within their own limits, so only the size of the merged result can
         // fail.
         test.limits.outputBytes = 100;
         return QList{test.first, test.second};
     },
     StagedPDFMergeError(Case::outputTooLarge)},
    {"taskFolderIsALink",
     [](NativeStagedPDFMergerTest &test) {
         const QString real = test.home.path() + QStringLiteral("/real-task-folder");
         QDir().rename(test.folder, real);
         // The real folder is moved away and linked back, so each source path still leads to the
         // right file. The link alone must be enough to refuse the merge.
         QFile::link(real, test.folder);
         return QList{test.first, test.second};
     },
     StagedPDFMergeError(Case::unsafeStagingRoot)},
    {"stagingRootIsALink",
     [](NativeStagedPDFMergerTest &test) {
         const QString real = test.home.path() + QStringLiteral("/real-root");
         QDir().rename(test.root, real);
         QFile::link(real, test.root);
         return QList{test.first, test.second};
     },
     StagedPDFMergeError(Case::unsafeStagingRoot)},
    {"taskFolderMissing",
     [](NativeStagedPDFMergerTest &test) {
         QDir(test.folder).removeRecursively();
         return QList{test.first, test.second};
     },
     StagedPDFMergeError(Case::unsafeStagingRoot)},
    {"folderAtTheOutputName",
     [](NativeStagedPDFMergerTest &test) {
         QDir().mkpath(test.folder + QLatin1Char('/') + outputName);
         return QList{test.first, test.second};
     },
     StagedPDFMergeError(Case::unsafeOutput)},
};

class MergeErrorTest : public NativeStagedPDFMergerTest, public testing::WithParamInterface<ErrorRow>
{
};

TEST_P(MergeErrorTest, FailsWithItsCaseAndLeavesNoTemporaryFile)
{
    // The preparation must run before the merger is built: it may change the limits or replace the
    // folders that the merger is given.
    const QList<DeliveryDocument> documents = GetParam().prepare(*this);
    NativeStagedPDFMerger limited(root, {}, limits);

    EXPECT_EQ(mergeError(limited, documents), GetParam().expected);
    EXPECT_TRUE(temporaryFiles().isEmpty());
    // Asks for a regular file and not for mere existence, because one row puts a folder at the
    // output name on purpose.
    EXPECT_FALSE(QFileInfo(folder + QLatin1Char('/') + outputName).isFile());
}

INSTANTIATE_TEST_SUITE_P(Rows, MergeErrorTest, testing::ValuesIn(errorRows),
                         [](const testing::TestParamInfo<ErrorRow> &info) { return info.param.name; });

// Sources built to hurt the PDF libraries: each ends in a merge or in the source's own sentence.
struct HostileSourceRow {
    const char *name;
    // A function and not the bytes themselves, so a large document is built only when its own row
    // runs, not while the program starts.
    QByteArray (*bytes)();
    int pageCount; // 0: refused as not readable
};

// Several rows sit on either side of a boundary. 16383 forms take 4 × 16383 = 65532 levels and
// fit; 16384 take 65536, and the bounding box one below goes over. The header marker "%PDF-" is 5
// bytes: at offset 1019 it ends at byte 1024, the end of the range readers search, and at 1020 it
// runs past it.
const HostileSourceRow hostileSourceRows[] = {
    {"pageTree20000LevelsDeep", [] { return nestedPageTree(20000); }, 0},
    {"catalogNamingTheDeepestOf20000Levels", [] { return nestedPageTree(20000, 19999); }, 0},
    {"pageTree300LevelsDeep", [] { return nestedPageTree(300); }, 0},
    {"pageTree256LevelsDeep", [] { return nestedPageTree(256); }, 0},
    {"pageTree255LevelsDeep", [] { return nestedPageTree(255); }, 1},
    {"pageTree200LevelsDeep", [] { return nestedPageTree(200); }, 1},
    {"pageTreeLoop", pageTreeLoop, 0},
    // A page is copied at most 65 536 levels deep: a chain's last object sits one level below the page,
    // a form four levels below the one painting it and its bounding box one more below it.
    {"chainOf65535Objects", [] { return pageWithChain(65535); }, 1},
    {"chainOf65536Objects", [] { return pageWithChain(65536); }, 0},
    {"formsNested16383Deep", [] { return pageWithNestedForms(16383); }, 1},
    {"formsNested16384Deep", [] { return pageWithNestedForms(16384); }, 0},
    {"parentLoop", parentLoop, 0},
    {"array20000LevelsDeep", [] { return pageWithNestedValue(20000, "[", "]"); }, 1},
    {"dictionary20000LevelsDeep", [] { return pageWithNestedValue(20000, "<< /A ", ">>"); }, 1},
    {"headerStartingAt1019", [] { return QByteArray(1019, ' ') + pdfWithPages({QStringLiteral("late")}); }, 1},
    {"headerStartingAt1020", [] { return QByteArray(1020, ' ') + pdfWithPages({QStringLiteral("late")}); }, 0},
};

// Without this, GoogleTest prints the raw bytes of the row, pointers included. It belongs in the
// unnamed namespace because the row type is declared there.
void PrintTo(const HostileSourceRow &row, std::ostream *stream)
{
    *stream << row.name;
}

class HostileSourceTest : public NativeStagedPDFMergerTest, public testing::WithParamInterface<HostileSourceRow>
{
};

TEST_P(HostileSourceTest, MergesOrNamesTheSourceAndLeavesNothingBehind)
{
    // Made once: a drawn PDF carries its creation time.
    const QByteArray bytes = GetParam().bytes();
    // Replaces the fixture's "b.pdf" and records the matching digest, so a refusal cannot come
    // from the hash check.
    const DeliveryDocument hostile = stage(QStringLiteral("b.pdf"), bytes);
    NativeStagedPDFMerger rootMerger(root);

    if (GetParam().pageCount == 0) {
        EXPECT_EQ(mergeError(rootMerger, {first, hostile}), forSecond(Case::sourceIsNotPDF));
        EXPECT_EQ(forSecond(Case::sourceIsNotPDF).message(), QStringLiteral("暂存文书无法作为 PDF 读取：b.pdf"));
        EXPECT_EQ(entries(), QStringList({QStringLiteral("b.pdf"), QStringLiteral("判决书.pdf")}));
    } else {
        // The first source brings 2 pages, so a hostile source with one page gives 3.
        EXPECT_EQ(merge(rootMerger, {first, hostile}).pageCount, 2 + GetParam().pageCount);
        EXPECT_EQ(entries(), QStringList({QStringLiteral("b.pdf"), QStringLiteral("判决书.pdf"), outputName}));
    }
    EXPECT_EQ(readTestFile(*hostile.localPath), bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileSourceTest, testing::ValuesIn(hostileSourceRows),
                         [](const testing::TestParamInfo<HostileSourceRow> &info) { return info.param.name; });

TEST_F(NativeStagedPDFMergerTest, ErrorMessagesNameTheCountOrTheDocument)
{
    EXPECT_EQ(StagedPDFMergeError::insufficientSourcePDFs(1).message(),
              QStringLiteral("当前只有 1 份已下载 PDF，至少需要 2 份才能合并。"));
    EXPECT_EQ(forSecond(Case::sourceHashMismatch).message(), QStringLiteral("暂存文书与下载时的 SHA-256 不一致：b.pdf"));
    EXPECT_EQ(StagedPDFMergeError::storage(QStringLiteral("磁盘已满")).message(),
              QStringLiteral("合并结果暂存失败：磁盘已满"));
}

// A damaged file and a locked one give the same merge error, so the error table alone could not
// tell whether the locked fixture is really encrypted. This opens both special fixtures directly
// to make sure each is refused for its intended reason.
TEST_F(NativeStagedPDFMergerTest, PasswordLockedFixtureReallyIsLocked)
{
    const std::unique_ptr<PdfDocument> locked = PdfDocument::openData(passwordLockedPdf());
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->isLocked());
    const std::unique_ptr<PdfDocument> empty = PdfDocument::openData(pdfWithoutPages());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pageCount(), 0);
}

// Checkpoints: faults injected between the steps of a merge.

TEST_F(NativeStagedPDFMergerTest, HookFailureAfterTheTemporaryWriteRemovesTheTemporaryFile)
{
    QString temporaryPath;
    // The hook is called at several checkpoints, so it has to pick its own by kind. The captured
    // path lets the test look for the file after the merge has ended.
    NativeStagedPDFMerger hooked(root, [&](const StagedPDFMergeCheckpoint &point) {
        if (point.kind != Kind::temporaryWriteCompleted)
            return;
        temporaryPath = point.temporaryPath;
        EXPECT_TRUE(QFileInfo(temporaryPath).isFile());
        // An exception that is not a merge error must come out as a storage error carrying its
        // text, here "injected".
        throw std::runtime_error("injected");
    });

    EXPECT_EQ(mergeError(hooked, {first, second}), StagedPDFMergeError::storage(QStringLiteral("injected")));
    EXPECT_TRUE(temporaryPath.startsWith(folder + QStringLiteral("/.pdf-merge-")));
    EXPECT_FALSE(QFileInfo::exists(temporaryPath));
    EXPECT_EQ(entries(), QStringList({QStringLiteral("b.pdf"), QStringLiteral("判决书.pdf")}));
}

TEST_F(NativeStagedPDFMergerTest, HookRaisingAMergeErrorEndsTheMergeWithIt)
{
    QStringList openedSources;
    NativeStagedPDFMerger hooked(root, [&](const StagedPDFMergeCheckpoint &point) {
        if (point.kind == Kind::sourceFileOpened)
            openedSources.append(point.sourcePath);
        // Counts opened files and so throws at the checkpoint for the second source, after the
        // first has gone through. Being a merge error already, it must come out unchanged and not
        // wrapped as a storage error.
        if (openedSources.size() == 2)
            throw StagedPDFMergeError(Case::writeFailed);
    });

    EXPECT_EQ(mergeError(hooked, {first, second}), StagedPDFMergeError(Case::writeFailed));
    EXPECT_EQ(openedSources, QStringList({*first.localPath, *second.localPath}));
}

TEST_F(NativeStagedPDFMergerTest, FileCreatedAtTheDestinationJustBeforeTheMoveIsKept)
{
    const QByteArray intruder = pdfWithPages({QStringLiteral("intruder")});
    QString destination;
    NativeStagedPDFMerger hooked(root, [&](const StagedPDFMergeCheckpoint &point) {
        if (point.kind != Kind::temporaryIdentityVerifiedBeforeMove)
            return;
        destination = point.destinationPath;
        // The file appears after the merger's last look at the temporary file and before the move.
        // A check made earlier cannot see it, so the move itself must refuse to replace what is
        // there.
        writeTestFile(destination, intruder);
    });

    const std::optional<StagedPDFMergeError> error = mergeError(hooked, {first, second});
    ASSERT_TRUE(error);
    // Only the case is compared, so the test does not depend on the wording of the message.
    EXPECT_EQ(error->errorCase(), Case::storage);
    EXPECT_EQ(destination, folder + QLatin1Char('/') + outputName);
    EXPECT_EQ(readTestFile(destination), intruder);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(NativeStagedPDFMergerTest, TemporaryFileSwappedBeforeTheMoveIsRefusedAndLeftAlone)
{
    const QByteArray swapped = pdfWithPages({QStringLiteral("swapped")});
    QString temporaryPath;
    NativeStagedPDFMerger hooked(root, [&](const StagedPDFMergeCheckpoint &point) {
        if (point.kind != Kind::beforeFinalMove)
            return;
        temporaryPath = point.temporaryPath;
        // Moved aside rather than deleted, so the new file cannot reuse its inode.
        QFile::rename(temporaryPath, home.path() + QStringLiteral("/moved-aside.pdf"));
        // The path is the same but the file is a different one, so the merger can notice the swap
        // only by comparing identities, not names.
        writeTestFile(temporaryPath, swapped);
    });

    EXPECT_EQ(mergeError(hooked, {first, second}), StagedPDFMergeError(Case::unsafeOutput));
    // Not the file the merger wrote, so not the merger's to delete.
    EXPECT_EQ(readTestFile(temporaryPath), swapped);
    // The swapped file must not reach the output name either; otherwise foreign pages would be
    // taken for the merge result.
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + outputName));
}
}
