/*
 * Checks how the staged originals of an archived task are found again. Each test starts from a
 * valid ArchivedTask, changes the task or the files on disk, and resolves anew. Without recorded
 * sources the resolver searches the task's staging folder; with archiveSourceDocuments set it
 * pairs those records with the filed documents. The refusal table covers both routes, and a row
 * expects one error case plus the document name it carries.
 */
#include "ArchiveFixture.h"
#include "common/TestSupport.h"

#include "archive/ArchiveSourceResolver.h"
#include "model/ArchiveSourceResolutionError.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {
using Case = ArchiveSourceResolutionError::Case;

// A completed task whose two documents were staged and archived under their own names.
struct ArchivedTask {
    // Filed copies get new identifiers and a path outside the staging root, so name and digest are
    // what ties them to their staged files. archiveSourceDocuments stays unset, which selects the
    // folder search.
    ArchivedTask()
    {
        // Different seeds give different digests, so neither document can match the other's file.
        staged = {fixture.stage(QStringLiteral("判决书.pdf"), pdfBytes(1)),
                  fixture.stage(QStringLiteral("传票.pdf"), pdfBytes(2))};
        task.id = fixture.taskID();
        task.status = DeliveryTaskStatus::completed;
        task.documents = staged;
        QList<DeliveryDocument> filed;
        for (const DeliveryDocument &document : staged) {
            DeliveryDocument copy = document;
            copy.id = QUuid::createUuid();
            copy.localPath = QStringLiteral("/Cases/x/") + document.name;
            filed.append(copy);
        }
        task.filedDocuments = filed;
    }

    // Makes a new resolver for each call, so changes to the task or the files between two calls
    // are seen.
    QList<DeliveryDocument> resolve() const { return ArchiveSourceResolver(fixture.stagingRoot()).resolveSources(task); }

    // Gives nullopt when resolving succeeds, so callers must expect an error before they
    // dereference the result.
    std::optional<ArchiveSourceResolutionError> error() const
    {
        try {
            resolve();
        } catch (const ArchiveSourceResolutionError &caught) {
            return caught;
        }
        return std::nullopt;
    }

    // Owns the temporary folder, so the staged files live as long as this object. It cannot be
    // copied, which is why the table's changes take a reference.
    ArchiveFixture fixture;
    QList<DeliveryDocument> staged;
    DeliveryTask task;
};

TEST(ArchiveSourceResolver, ListedSourcesKeepTheExpectedOrderAndIdentifiers)
{
    const ArchivedTask archived;
    const QList<DeliveryDocument> sources = archived.resolve();

    ASSERT_EQ(sources.size(), 2);
    for (int index = 0; index < 2; ++index) {
        // The identifier comes from the filed copy, while name, digest and path come from the
        // staged file.
        EXPECT_EQ(sources.at(index).id, archived.task.filedDocuments->at(index).id);
        EXPECT_EQ(sources.at(index).name, archived.staged.at(index).name);
        EXPECT_EQ(sources.at(index).sha256, archived.staged.at(index).sha256);
        EXPECT_EQ(sources.at(index).localPath, archived.staged.at(index).localPath);
    }
}

TEST(ArchiveSourceResolver, RecordedSourcesMatchByIdentifierThenDigest)
{
    ArchivedTask archived;
    archived.task.archiveSourceDocuments = archived.staged;
    // The filed copies carry the staged documents' identifiers, so each pairs with its own source.
    QList<DeliveryDocument> filed = *archived.task.filedDocuments;
    // Only the first copy takes over its source's identifier. The second keeps its own new one and
    // has to be paired by digest.
    filed[0].id = archived.staged.at(0).id;
    // An upper-case digest must still match the lower-case one, so the comparison ignores case.
    filed[0].sha256 = filed.at(0).sha256->toUpper();
    archived.task.filedDocuments = filed;

    const QList<DeliveryDocument> sources = archived.resolve();

    EXPECT_EQ(sources.at(0).id, archived.staged.at(0).id);
    EXPECT_EQ(sources.at(0).localPath, archived.staged.at(0).localPath);
    EXPECT_EQ(sources.at(1).localPath, archived.staged.at(1).localPath);
}

TEST(ArchiveSourceResolver, RenamedStagedFileStillMatchesWhenItIsTheOnlyOneWithItsDigest)
{
    ArchivedTask archived;
    // The digest alone finds the file, and the result carries the name found on disk, not the
    // filed one.
    QFile::rename(*archived.staged.at(0).localPath, archived.fixture.taskFolder() + QStringLiteral("/renamed.pdf"));

    const QList<DeliveryDocument> sources = archived.resolve();

    EXPECT_EQ(sources.at(0).name, QStringLiteral("renamed.pdf"));
}

TEST(ArchiveSourceResolver, StagedFileWithItsHeaderStartingAt1019IsASource)
{
    ArchivedTask archived;
    // The five bytes "%PDF-" then fill positions 1019 to 1023, the last of the first 1024. One
    // byte later, as in the stagedFileHeaderStartingAt1020 row, the file is refused.
    const QByteArray late = QByteArray(1019, ' ') + pdfBytes(2);
    writeTestFile(*archived.staged.at(1).localPath, late);
    QList<DeliveryDocument> filed = *archived.task.filedDocuments;
    // The padding changes the file's digest, so the filed copy needs the new one or no source
    // would match.
    filed[1].sha256 = sha256Hex(late);
    archived.task.filedDocuments = filed;

    EXPECT_EQ(archived.resolve().at(1).sha256, sha256Hex(late));
}

TEST(ArchiveSourceResolver, TwoCandidatesResolveByNameOrAreAmbiguous)
{
    ArchivedTask archived;
    // Two files now share one digest, and the one with the filed name wins. After the rename below
    // neither has that name, so the error names the filed document instead of picking a file.
    writeTestFile(archived.fixture.taskFolder() + QStringLiteral("/copy.pdf"), pdfBytes(1));
    EXPECT_EQ(archived.resolve().at(0).name, QStringLiteral("判决书.pdf"));

    QFile::rename(*archived.staged.at(0).localPath, archived.fixture.taskFolder() + QStringLiteral("/other.pdf"));
    EXPECT_EQ(archived.error(), ArchiveSourceResolutionError(Case::ambiguousSource, QStringLiteral("判决书.pdf")));
}

TEST(ArchiveSourceResolver, PresentButEmptyFiledDocumentsAreNotReplacedByDocuments)
{
    ArchivedTask archived;
    // A list that is present but empty differs from an absent one: the two entries still in
    // task.documents must not stand in for it.
    archived.task.filedDocuments = QList<DeliveryDocument>{};
    EXPECT_EQ(archived.error()->errorCase(), Case::emptyExpectedDocuments);
}

// change runs on a fresh, valid task, so the row's error comes from that one change. payload is
// the document name expected in the error, empty where the error concerns the whole task.
struct ResolverRow {
    const char *name;
    std::function<void(ArchivedTask &)> change;
    Case expected;
    const char *payload;
};

void PrintTo(const ResolverRow &row, std::ostream *stream) { *stream << row.name; }

const ResolverRow resolverRows[] = {
    {"notCompleted", [](ArchivedTask &archived) { archived.task.status = DeliveryTaskStatus::downloaded; },
     Case::taskIsNotArchived, ""},
    {"expectedNameUnsafe",
     [](ArchivedTask &archived) { (*archived.task.filedDocuments)[1].name = QStringLiteral("../传票.pdf"); },
     Case::invalidExpectedFilename, "../传票.pdf"},
    {"expectedDigestShort",
     [](ArchivedTask &archived) { (*archived.task.filedDocuments)[1].sha256 = QStringLiteral("abc"); },
     Case::invalidExpectedHash, "传票.pdf"},
    {"stagingRootMissing",
     [](ArchivedTask &archived) { QDir(archived.fixture.stagingRoot()).removeRecursively(); },
     Case::unsafeStagingRoot, ""},
    {"taskFolderCleanedUp", [](ArchivedTask &archived) { QDir(archived.fixture.taskFolder()).removeRecursively(); },
     Case::taskStagingDirectoryMissing, ""},
    {"taskFolderIsALink",
     [](ArchivedTask &archived) {
         // The folder keeps its contents and stays reachable through the link, so being a link is
         // the sole reason for refusal.
         const QString real = archived.fixture.base() + QStringLiteral("/real");
         QDir().rename(archived.fixture.taskFolder(), real);
         QFile::link(real, archived.fixture.taskFolder());
     },
     Case::unsafeTaskStagingDirectory, ""},
    {"hiddenEntryWhileListing",
     [](ArchivedTask &archived) { writeTestFile(archived.fixture.taskFolder() + QStringLiteral("/.incoming-x.pdf"), "x"); },
     Case::unsafeSource, ".incoming-x.pdf"},
    {"stagedFileIsALink",
     [](ArchivedTask &archived) {
         // The link leads to the original bytes, so name and digest would still match; the file is
         // refused for being a link.
         const QString path = *archived.staged.at(1).localPath;
         QFile::rename(path, archived.fixture.base() + QStringLiteral("/elsewhere.pdf"));
         QFile::link(archived.fixture.base() + QStringLiteral("/elsewhere.pdf"), path);
     },
     Case::unsafeSource, "传票.pdf"},
    {"stagedFileNotAPDF",
     [](ArchivedTask &archived) { writeTestFile(archived.fixture.taskFolder() + QStringLiteral("/z.pdf"), "text"); },
     Case::sourceIsNotPDF, "z.pdf"},
    {"stagedFileHeaderStartingAt1020",
     [](ArchivedTask &archived) {
         // "%PDF-" would end at position 1024, one past the range that the 1019 test just fits.
         // z.pdf belongs to no filed document, so the search must refuse unsuitable files even
         // when it doesn't need them.
         writeTestFile(archived.fixture.taskFolder() + QStringLiteral("/z.pdf"), QByteArray(1020, ' ') + "%PDF-1.7");
     },
     Case::sourceIsNotPDF, "z.pdf"},
    {"stagedContentChanged",
     [](ArchivedTask &archived) { writeTestFile(*archived.staged.at(1).localPath, pdfBytes(9)); },
     Case::sourceNotFound, "传票.pdf"},
    {"recordedSourcesCountDiffers",
     [](ArchivedTask &archived) {
         // Three recorded sources face two filed documents. The extra one is a valid staged file,
         // so the count alone is wrong.
         archived.task.archiveSourceDocuments =
             archived.staged + QList{archived.fixture.stage(QStringLiteral("extra.pdf"), pdfBytes(3))};
     },
     Case::sourceCountMismatch, ""},
    {"recordedSourceWithoutPath",
     [](ArchivedTask &archived) {
         archived.task.archiveSourceDocuments = archived.staged;
         (*archived.task.archiveSourceDocuments)[0].localPath.reset();
     },
     Case::sourcePathMissing, "判决书.pdf"},
    {"recordedSourceOutsideItsFolder",
     [](ArchivedTask &archived) {
         // Nothing is written at that path, yet the expected error is about its place, not about a
         // missing file.
         archived.task.archiveSourceDocuments = archived.staged;
         (*archived.task.archiveSourceDocuments)[0].localPath = archived.fixture.base() + QStringLiteral("/判决书.pdf");
     },
     Case::sourceOutsideTaskStaging, "判决书.pdf"},
    {"recordedSourceChanged",
     [](ArchivedTask &archived) {
         // The same change of content gives sourceNotFound in the folder search above. Here the
         // record names the file, so its digest can be reported as different.
         archived.task.archiveSourceDocuments = archived.staged;
         writeTestFile(*archived.staged.at(0).localPath, pdfBytes(9));
     },
     Case::sourceHashMismatch, "判决书.pdf"},
};

class ArchiveSourceResolverRefusalTest : public testing::TestWithParam<ResolverRow>
{
};

TEST_P(ArchiveSourceResolverRefusalTest, Refuses)
{
    ArchivedTask archived;
    GetParam().change(archived);
    const std::optional<ArchiveSourceResolutionError> error = archived.error();
    // Stops before the dereferences below when the change was not refused.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), GetParam().expected) << error->message().toStdString();
    EXPECT_EQ(error->documentName(), QString::fromUtf8(GetParam().payload));
}

INSTANTIATE_TEST_SUITE_P(Rows, ArchiveSourceResolverRefusalTest, testing::ValuesIn(resolverRows),
                         [](const testing::TestParamInfo<ResolverRow> &info) { return info.param.name; });

TEST(ArchiveSourceResolver, CountMismatchNamesBothCounts)
{
    ArchivedTask archived;
    archived.task.archiveSourceDocuments =
        archived.staged + QList{archived.fixture.stage(QStringLiteral("extra.pdf"), pdfBytes(3))};
    // Compares whole errors, with 2 as the expected count and 3 as the recorded one; the table row
    // for this case checks just the case and an empty name.
    EXPECT_EQ(archived.error(), ArchiveSourceResolutionError::sourceCountMismatch(2, 3));
}
}
