#include "ArchiveFixture.h"
#include "common/TestSupport.h"

#include "archive/CaseDocumentArchiver.h"
#include "model/CaseDocumentArchiveError.h"
#include "platform/core/DateFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <stdexcept>

namespace {
using Case = CaseDocumentArchiveError::Case;
using Kind = CaseDocumentArchiveCheckpoint::Kind;
using Category = CaseArchiveFailureCategory;

const QDateTime stamp = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10), DateFormats::shanghai());
const QString conflictCopy = QStringLiteral("existing-20240305-080910.pdf");

// A failure of the hook itself, standing for any error a checkpoint may raise.
struct InjectedFailure : std::runtime_error {
    InjectedFailure() : std::runtime_error("injected") {}
};

// The case folder before a run: a file of the user's under the name of the second document, and a
// note. The run archives a.pdf (new), existing.pdf (a conflict copy) and c.pdf (new).
class Scene
{
public:
    Scene()
    {
        writeTestFile(folder() + QStringLiteral("/existing.pdf"), pdfBytes(100));
        writeTestFile(folder() + QStringLiteral("/notes.txt"), "user notes");
        documents = {fixture.stage(QStringLiteral("a.pdf"), pdfBytes(1)),
                     fixture.stage(QStringLiteral("existing.pdf"), pdfBytes(2)),
                     fixture.stage(QStringLiteral("c.pdf"), pdfBytes(3))};
        recordUserState();
    }

    QString folder() const { return fixture.caseFolder(); }
    QString movedFolder() const { return fixture.caseRoot() + QStringLiteral("/moved"); }

    // What the user's entries hold now; the run must leave them exactly so. The run's own entries are
    // its temporaries and copies of the sources; no entry of the user's holds a source's bytes.
    void recordUserState()
    {
        userState.clear();
        for (const QString &checked : {folder(), movedFolder()}) {
            const QMap<QString, QString> contents = folderContents(checked);
            for (auto entry = contents.cbegin(); entry != contents.cend(); ++entry) {
                if (!isArchiveTemporaryName(entry.key()) && !sourceDigests().contains(entry.value()))
                    userState.insert(checked + QLatin1Char('/') + entry.key(), entry.value());
            }
        }
    }

    QStringList sourceDigests() const
    {
        QStringList digests;
        for (const DeliveryDocument &document : documents)
            digests.append(*document.sha256);
        return digests;
    }

    void writeAsUser(const QString &name, const QByteArray &bytes)
    {
        writeTestFile(folder() + QLatin1Char('/') + name, bytes);
    }

    // The user moves the case folder away and makes a new one under its name.
    void swapFolder()
    {
        ASSERT_TRUE(QDir().rename(folder(), movedFolder()));
        ASSERT_TRUE(QDir().mkpath(folder()));
    }

    ArchiveFixture fixture;
    QList<DeliveryDocument> documents;
    QMap<QString, QString> userState; // absolute path -> content
};

struct CheckpointRow {
    const char *name;
    Kind at;
    int index;            // for the checkpoints that carry one
    const char *filename; // for the checkpoints that carry one
    std::function<void(Scene &)> change;
    std::optional<Case> expected; // nothing: the hook's own failure comes through
    const char *payload;
    std::optional<Category> category;
    QStringList leftovers {}; // created files a failed rollback must leave, each a whole copy
};

void failing(Scene &) { throw InjectedFailure(); }

// rename(2) over an existing name, as a program saving a file does.
void replaceAsUser(const QString &from, const QString &to)
{
    ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

// A pipe in place of the user's file: opening it to read would wait for a writer that never comes.
void replaceWithFifo(const QString &path)
{
    QFile::remove(path);
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void PrintTo(const CheckpointRow &row, std::ostream *stream) { *stream << row.name; }

const CheckpointRow checkpointRows[] = {
    {"folderSwappedBeforeFirstCopyMoves", Kind::temporaryCopyCompleted, 0, nullptr,
     [](Scene &scene) { scene.swapFolder(); }, Case::unsafeTarget, "", Category::targetSafety},
    // The first copy cannot be proven to sit in the recorded folder any more, so it stays and the user
    // is told.
    {"folderSwappedAfterFirstCopy", Kind::beforeDocumentWrite, 1, nullptr, [](Scene &scene) { scene.swapFolder(); },
     Case::rollbackFailed, "a.pdf", Category::sourceSafety, {QStringLiteral("a.pdf")}},
    {"folderReplacedByLink", Kind::temporaryCopyCompleted, 0, nullptr,
     [](Scene &scene) {
         ASSERT_TRUE(QDir().rename(scene.folder(), scene.movedFolder()));
         ASSERT_TRUE(QFile::link(scene.movedFolder(), scene.folder()));
     },
     Case::unsafeTarget, "", Category::targetSafety},
    {"destinationOccupiedBeforeMove", Kind::temporaryCopyCompleted, 0, nullptr,
     [](Scene &scene) { scene.writeAsUser(QStringLiteral("a.pdf"), "the user's own a.pdf"); },
     Case::destinationBecameOccupied, "a.pdf", Category::transient},
    {"conflictNameOccupiedBeforeMove", Kind::temporaryCopyCompleted, 1, nullptr,
     [](Scene &scene) { scene.writeAsUser(conflictCopy, "the user's own copy"); }, Case::destinationBecameOccupied,
     "existing-20240305-080910.pdf", Category::transient},
    {"linkPlantedAtDestination", Kind::temporaryCopyCompleted, 2, nullptr,
     [](Scene &scene) {
         ASSERT_TRUE(QFile::link(scene.folder() + QStringLiteral("/notes.txt"), scene.folder() + QStringLiteral("/c.pdf")));
     },
     Case::unsafeTarget, "", Category::targetSafety},
    // Our moved copy was replaced by a file of the user's: it is no longer ours to remove.
    {"finalFileReplaced", Kind::finalMoveCompleted, 0, nullptr,
     [](Scene &scene) {
         scene.writeAsUser(QStringLiteral("replacement"), "the user's replacement");
         replaceAsUser(scene.folder() + QStringLiteral("/replacement"), scene.folder() + QStringLiteral("/a.pdf"));
     },
     Case::rollbackFailed, "a.pdf", Category::sourceSafety},
    {"existingReplacedWhileHashed", Kind::afterExistingDestinationHash, 0, "existing.pdf",
     [](Scene &scene) {
         scene.writeAsUser(QStringLiteral("newer"), pdfBytes(101));
         replaceAsUser(scene.folder() + QStringLiteral("/newer"), scene.folder() + QStringLiteral("/existing.pdf"));
     },
     Case::unsafeTarget, "", Category::targetSafety},
    {"existingSwappedForLink", Kind::beforeExistingDestinationOpen, 0, "existing.pdf",
     [](Scene &scene) {
         ASSERT_TRUE(QDir(scene.folder()).rename(QStringLiteral("existing.pdf"), QStringLiteral("real.pdf")));
         ASSERT_TRUE(QFile::link(QStringLiteral("real.pdf"), scene.folder() + QStringLiteral("/existing.pdf")));
     },
     Case::unsafeTarget, "", Category::targetSafety},
    // A pipe under a document's name is a target file that fails the checks, whether it was there
    // before filing or came between the look at the name and its opening: not a failed read-back.
    {"fifoUnderTheNameBeforeFiling", Kind::initialValidationCompleted, 0, nullptr,
     [](Scene &scene) { replaceWithFifo(scene.folder() + QStringLiteral("/a.pdf")); }, Case::unsafeTarget, "",
     Category::targetSafety},
    {"existingSwappedForFifoWhileOpened", Kind::beforeExistingDestinationOpen, 0, "existing.pdf",
     [](Scene &scene) { replaceWithFifo(scene.folder() + QStringLiteral("/existing.pdf")); }, Case::unsafeTarget, "",
     Category::targetSafety},
    {"sourceChangedBeforeItsTurn", Kind::beforeDocumentWrite, 1, nullptr,
     [](Scene &scene) { writeTestFile(*scene.documents.at(1).localPath, pdfBytes(7)); }, Case::sourceHashMismatch,
     "existing.pdf", Category::sourceSafety},
    {"sourceSwappedForLink", Kind::beforeDocumentWrite, 2, nullptr,
     [](Scene &scene) {
         const QString path = *scene.documents.at(2).localPath;
         ASSERT_TRUE(QFile::rename(path, scene.fixture.base() + QStringLiteral("/c.pdf")));
         ASSERT_TRUE(QFile::link(scene.fixture.base() + QStringLiteral("/c.pdf"), path));
     },
     Case::unsafeSource, "c.pdf", Category::sourceSafety},
    // Nothing was copied: the cause is the source, not a failed read-back of a copy.
    {"sourceSwappedForFifo", Kind::beforeDocumentWrite, 2, nullptr,
     [](Scene &scene) {
         replaceWithFifo(*scene.documents.at(2).localPath);
     },
     Case::sourceIsNotRegularFile, "c.pdf", Category::sourceSafety},
    {"hookFailsAfterValidation", Kind::initialValidationCompleted, 0, nullptr, failing, std::nullopt, "", std::nullopt},
    {"hookFailsBeforeThirdWrite", Kind::beforeDocumentWrite, 2, nullptr, failing, std::nullopt, "", std::nullopt},
    {"hookFailsBeforeExistingOpen", Kind::beforeExistingDestinationOpen, 0, "existing.pdf", failing, std::nullopt, "",
     std::nullopt},
    {"hookFailsAfterExistingHash", Kind::afterExistingDestinationHash, 0, "existing.pdf", failing, std::nullopt, "",
     std::nullopt},
    {"hookFailsWithTemporaryCopy", Kind::temporaryCopyCompleted, 2, nullptr, failing, std::nullopt, "", std::nullopt},
    {"hookFailsAfterFinalMove", Kind::finalMoveCompleted, 2, nullptr, failing, std::nullopt, "", std::nullopt},
};

class CaseDocumentArchiverCheckpointTest : public testing::TestWithParam<CheckpointRow>
{
};

bool matches(const CheckpointRow &row, const CaseDocumentArchiveCheckpoint &point)
{
    if (point.kind != row.at)
        return false;
    switch (point.kind) {
    case Kind::beforeDocumentWrite:
    case Kind::temporaryCopyCompleted:
    case Kind::finalMoveCompleted:
        return point.index == row.index;
    case Kind::beforeExistingDestinationOpen:
    case Kind::afterExistingDestinationHash:
    case Kind::beforeSafeUnlinkCapture:
        return point.filename == QString::fromUtf8(row.filename);
    case Kind::initialValidationCompleted:
        return true;
    }
    return false;
}

// After any failed run: the user's entries are exactly as they were (counting the change the row made as
// the user's), nothing temporary is left, and only the leftovers a failed rollback names stay, whole.
void expectFoldersClean(const Scene &scene, const QStringList &leftovers)
{
    const QStringList sourceDigests = scene.sourceDigests();
    for (auto entry = scene.userState.cbegin(); entry != scene.userState.cend(); ++entry) {
        const QFileInfo info(entry.key());
        EXPECT_EQ(folderContents(info.path()).value(info.fileName()), entry.value()) << entry.key().toStdString();
    }
    for (const QString &checked : {scene.folder(), scene.movedFolder()}) {
        const QMap<QString, QString> contents = folderContents(checked);
        for (auto entry = contents.cbegin(); entry != contents.cend(); ++entry) {
            const QString path = checked + QLatin1Char('/') + entry.key();
            if (scene.userState.contains(path))
                continue;
            EXPECT_TRUE(leftovers.contains(entry.key())) << "left behind: " << path.toStdString();
            EXPECT_TRUE(sourceDigests.contains(entry.value())) << "not a whole copy: " << path.toStdString();
        }
    }
}

TEST_P(CaseDocumentArchiverCheckpointTest, ChangeAtCheckpointLeavesTheUsersFilesAndNoTemporaries)
{
    const CheckpointRow &row = GetParam();
    Scene scene;
    bool fired = false;
    const CaseDocumentArchiver archiver(scene.fixture.stagingRoot(), {},
                                        [&](const CaseDocumentArchiveCheckpoint &point) {
                                            if (fired || !matches(row, point))
                                                return;
                                            fired = true;
                                            row.change(scene);
                                            scene.recordUserState();
                                        });

    std::optional<CaseDocumentArchiveError> error;
    bool injected = false;
    try {
        archiver.archiveBlocking(scene.fixture.taskID(), scene.documents, scene.fixture.caseRoot(), scene.folder(),
                                 stamp, DateFormats::shanghai());
    } catch (const CaseDocumentArchiveError &caught) {
        error = caught;
    } catch (const InjectedFailure &) {
        injected = true;
    }

    ASSERT_TRUE(fired) << "the checkpoint was never reached";
    if (row.expected) {
        ASSERT_TRUE(error) << "the run did not fail with an archive error";
        EXPECT_EQ(*error, CaseDocumentArchiveError(*row.expected, QString::fromUtf8(row.payload)))
            << error->message().toStdString();
        EXPECT_EQ(categoryOf(error->errorCase()), *row.category);
    } else {
        EXPECT_TRUE(injected) << (error ? error->message().toStdString() : std::string("no error"));
    }
    expectFoldersClean(scene, row.leftovers);
}

INSTANTIATE_TEST_SUITE_P(Rows, CaseDocumentArchiverCheckpointTest, testing::ValuesIn(checkpointRows),
                         [](const testing::TestParamInfo<CheckpointRow> &info) { return info.param.name; });

// A removal that is itself refused leaves the copy (whole) and says which file stayed.
TEST(CaseDocumentArchiverRollback, RefusedRemovalReportsTheFileThatStays)
{
    Scene scene;
    const CaseDocumentArchiver archiver(scene.fixture.stagingRoot(), {},
                                        [](const CaseDocumentArchiveCheckpoint &point) {
                                            if ((point.kind == Kind::finalMoveCompleted && point.index == 1)
                                                || point.kind == Kind::beforeSafeUnlinkCapture)
                                                throw InjectedFailure();
                                        });
    try {
        archiver.archiveBlocking(scene.fixture.taskID(), scene.documents, scene.fixture.caseRoot(), scene.folder(),
                                 stamp, DateFormats::shanghai());
        FAIL() << "the run succeeded";
    } catch (const CaseDocumentArchiveError &error) {
        // The conflict copy could not be removed, and then the run's rollback of a.pdf failed too: the
        // rollback's error takes the place of the copy's.
        EXPECT_EQ(error, CaseDocumentArchiveError(Case::rollbackFailed, QStringLiteral("a.pdf")));
    }
    expectFoldersClean(scene, {QStringLiteral("a.pdf"), conflictCopy});
}

TEST(CaseDocumentArchiverRollback, PlanningCallbackFailureRemovesEarlierCopies)
{
    Scene scene;
    const CaseDocumentArchiver archiver(scene.fixture.stagingRoot(), [](int index, const QString &) {
        if (index == 2)
            throw InjectedFailure();
    });
    EXPECT_THROW(archiver.archiveBlocking(scene.fixture.taskID(), scene.documents, scene.fixture.caseRoot(),
                                          scene.folder(), stamp, DateFormats::shanghai()),
                 InjectedFailure);
    expectFoldersClean(scene, {});
}
}
