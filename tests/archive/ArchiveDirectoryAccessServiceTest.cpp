/*
 * Checks how a recorded archive folder is validated, authorized through a bookmark, resolved and
 * opened in the file manager. The fixture builds a small folder tree and hands out services whose
 * access and open calls append to lists instead of reaching the platform. The tests then compare
 * the returned path or the error case, and set the started list against the stopped one to see
 * that granted access is given back. Two switches, accessGranted and openSucceeds, make those
 * recorded calls fail.
 */
#include "common/TestSupport.h"

#include "archive/ArchiveDirectoryAccessError.h"
#include "archive/ArchiveDirectoryAccessService.h"
#include "platform/bookmark/Bookmark.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using Case = ArchiveDirectoryAccessError::Case;

// Real folders and real platform bookmarks; only folder access and the file manager are recorded.
class ArchiveDirectoryAccessServiceTest : public testing::Test
{
protected:
    // Cases/A and Other/A share their last component on purpose: a check that compared folder
    // names alone would take one for the other.
    ArchiveDirectoryAccessServiceTest()
    {
        QDir().mkpath(caseRoot() + QStringLiteral("/A"));
        QDir().mkpath(caseRoot() + QStringLiteral("/B"));
        QDir().mkpath(base() + QStringLiteral("/Other/A"));
    }

    QString base() const { return m_directory.path(); }
    QString caseRoot() const { return base() + QStringLiteral("/Cases"); }
    QString folderA() const { return caseRoot() + QStringLiteral("/A"); }

    // Starts from the live calls and replaces three of them, so bookmarks stay real. The lambdas
    // hold this fixture's address and read the switches when called, so a test may change a switch
    // before or after asking for a service. Several services made in one test add to the same
    // lists.
    ArchiveDirectoryAccessService service(bool requiresSecurityScope = false)
    {
        ArchiveDirectoryAccessCalls calls = ArchiveDirectoryAccessCalls::live();
        calls.startAccessing = [this](const QString &path) {
            started.append(path);
            return accessGranted;
        };
        calls.stopAccessing = [this](const QString &path) { stopped.append(path); };
        calls.openURL = [this](const QString &path) {
            opened.append(path);
            return openSucceeds;
        };
        return ArchiveDirectoryAccessService(calls, requiresSecurityScope);
    }

    // Turns a throwing call into a value that EXPECT_EQ can compare. No error gives nullopt, which
    // equals none of the cases, so a call that wrongly succeeds fails the expectation. Other
    // exception types pass through.
    template<typename Operation>
    std::optional<Case> errorOf(Operation operation)
    {
        try {
            operation();
        } catch (const ArchiveDirectoryAccessError &error) {
            return error.errorCase();
        }
        return std::nullopt;
    }

    // Owns the tree and removes it when the test ends, so no path under base() outlives the
    // fixture.
    QTemporaryDir m_directory;
    bool accessGranted = true;
    bool openSucceeds = true;
    QStringList started;
    QStringList stopped;
    QStringList opened;
};

struct RecordedPathRow {
    const char *name;
    const char *path;
    const char *expected; // nothing: refused
};

// GoogleTest finds this overload by argument type and prints the row's name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const RecordedPathRow &row, std::ostream *stream) { *stream << row.name; }

// Refused rows carry a null expected path. Cleaning happens before the root check: "/./" reduces
// to "/" and is refused like it. In "/Cases/./A/../B" the "." drops out and "A/.." cancels, which
// leaves "/Cases/B".
const RecordedPathRow recordedPathRows[] = {
    {"empty", "", nullptr},
    {"blanks", " \t\n", nullptr},
    {"relative", "cases/2024", nullptr},
    {"root", "/", nullptr},
    {"rootWithDots", "/./", nullptr},
    {"otherUsersHome", "~someone/cases", nullptr},
    {"trimmed", "  /Cases/A\n", "/Cases/A"},
    {"dotSegments", "/Cases/./A/../B", "/Cases/B"},
    {"trailingSlash", "/Cases/B/", "/Cases/B"},
};

class RecordedPathTest : public testing::TestWithParam<RecordedPathRow>
{
};

TEST_P(RecordedPathTest, ValidatesWithoutTouchingTheDisk)
{
    // The accepted paths are not created first, so a validation that asked for an existing folder
    // would fail here.
    const RecordedPathRow &row = GetParam();
    if (row.expected) {
        EXPECT_EQ(ArchiveDirectoryAccessService::validatedRecordedDirectoryURL(QString::fromUtf8(row.path)),
                  QString::fromUtf8(row.expected));
        return;
    }
    // FAIL() returns from the test body when nothing was thrown, so a refused row passes through
    // the catch block alone.
    try {
        ArchiveDirectoryAccessService::validatedRecordedDirectoryURL(QString::fromUtf8(row.path));
        FAIL() << "accepted";
    } catch (const ArchiveDirectoryAccessError &error) {
        EXPECT_EQ(error.errorCase(), Case::invalidRecordedPath);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RecordedPathTest, testing::ValuesIn(recordedPathRows),
                         [](const testing::TestParamInfo<RecordedPathRow> &info) { return info.param.name; });

TEST_F(ArchiveDirectoryAccessServiceTest, HomeRelativeRecordedPathIsTheHomeFolder)
{
    // A bare "~" stands for the current user's home, while "~someone" in the table above is
    // refused.
    EXPECT_EQ(ArchiveDirectoryAccessService::validatedRecordedDirectoryURL(QStringLiteral("~/Cases")),
              QDir::homePath() + QStringLiteral("/Cases"));
}

TEST_F(ArchiveDirectoryAccessServiceTest, RealFolderCheckRefusesLinksAndFiles)
{
    QFile::link(folderA(), caseRoot() + QStringLiteral("/link"));
    writeTestFile(caseRoot() + QStringLiteral("/file"), "x");

    // A trailing slash is accepted and removed from the result.
    EXPECT_EQ(ArchiveDirectoryAccessService::requireRealDirectory(folderA() + QStringLiteral("/")), folderA());
    // The link leads to a real folder and is still refused, with a case of its own; a plain file
    // and a missing path share directoryUnavailable.
    EXPECT_EQ(errorOf([&] { ArchiveDirectoryAccessService::requireRealDirectory(caseRoot() + QStringLiteral("/link")); }),
              Case::symbolicLinkNotAllowed);
    EXPECT_EQ(errorOf([&] { ArchiveDirectoryAccessService::requireRealDirectory(caseRoot() + QStringLiteral("/file")); }),
              Case::directoryUnavailable);
    EXPECT_EQ(errorOf([&] { ArchiveDirectoryAccessService::requireRealDirectory(caseRoot() + QStringLiteral("/gone")); }),
              Case::directoryUnavailable);
}

TEST_F(ArchiveDirectoryAccessServiceTest, SameFolderByResolvedPathOrIdentityOnly)
{
    // The alias is equal once the link is resolved, and "B/../A" once the dots are. Other/A has
    // the same name but is a different folder.
    QFile::link(folderA(), base() + QStringLiteral("/alias"));
    EXPECT_TRUE(ArchiveDirectoryAccessService::isSameDirectory(base() + QStringLiteral("/alias"), folderA()));
    EXPECT_TRUE(ArchiveDirectoryAccessService::isSameDirectory(caseRoot() + QStringLiteral("/B/../A"), folderA()));
    EXPECT_FALSE(ArchiveDirectoryAccessService::isSameDirectory(base() + QStringLiteral("/Other/A"), folderA()));
}

// A folder counts as within itself. "/a/bc" starts with the characters of "/a/b", but its second
// component "bc" is not "b", so a plain prefix test would give the wrong answer.
TEST_F(ArchiveDirectoryAccessServiceTest, WithinComparesWholeComponents)
{
    EXPECT_TRUE(ArchiveDirectoryAccessService::isPathWithin(caseRoot(), caseRoot()));
    EXPECT_TRUE(ArchiveDirectoryAccessService::isPathWithin(folderA(), caseRoot()));
    EXPECT_FALSE(ArchiveDirectoryAccessService::isPathWithin(QStringLiteral("/a/bc"), QStringLiteral("/a/b")));
}

TEST_F(ArchiveDirectoryAccessServiceTest, AuthorizingTheRecordedFolderBookmarksIt)
{
    // The selection is spelled through B, yet the bookmark and both access calls must carry the
    // plain path of A.
    const QByteArray bookmark =
        service().authorizeSelectedDirectory(caseRoot() + QStringLiteral("/B/../A"), folderA(), false);

    const ResolvedBookmark resolved = Bookmark::resolve(bookmark);
    EXPECT_EQ(resolved.path, folderA());
    EXPECT_FALSE(resolved.isStale);
    EXPECT_EQ(started, QStringList{folderA()});
    EXPECT_EQ(stopped, QStringList{folderA()});
}

TEST_F(ArchiveDirectoryAccessServiceTest, AuthorizingAnotherFolderOfTheSameNameIsRefused)
{
    // Selected and recorded folder are both called A, so the refusal has to come from comparing
    // the folders themselves.
    EXPECT_EQ(errorOf([&] { service().authorizeSelectedDirectory(base() + QStringLiteral("/Other/A"), folderA(), false); }),
              Case::selectedDirectoryMismatch);
    EXPECT_EQ(stopped, started); // access is given back on failure too
    // The selected folder is fine here; the relative recorded path is what gets refused.
    EXPECT_EQ(errorOf([&] { service().authorizeSelectedDirectory(folderA(), QStringLiteral("relative"), true); }),
              Case::invalidRecordedPath);
}

TEST_F(ArchiveDirectoryAccessServiceTest, AuthorizingWithoutAccessNeedsTheScopeOnlyWhenRequired)
{
    // With access denied, a service that requires the scope throws, and one that doesn't still
    // returns a bookmark. Neither may call stopAccessing, because a stop belongs to a start that
    // succeeded.
    accessGranted = false;
    EXPECT_EQ(errorOf([&] { service(true).authorizeSelectedDirectory(folderA(), folderA(), false); }),
              Case::authorizationRequired);
    EXPECT_FALSE(service(false).authorizeSelectedDirectory(folderA(), folderA(), false).isEmpty());
    EXPECT_TRUE(stopped.isEmpty());
}

TEST_F(ArchiveDirectoryAccessServiceTest, ResolvingFallsBackToTheRecordedPathButNeverPastAStaleBookmark)
{
    // Without a required scope, a missing or unreadable bookmark falls back to the recorded path.
    // With it, there is nothing to grant access, so authorization is asked for.
    EXPECT_EQ(service().resolveAuthorizedURL(folderA(), std::nullopt), folderA());
    EXPECT_EQ(service().resolveAuthorizedURL(folderA(), QByteArray("not a bookmark")), folderA());
    EXPECT_EQ(errorOf([&] { service(true).resolveAuthorizedURL(folderA(), std::nullopt); }), Case::authorizationRequired);

    const QByteArray bookmark = Bookmark::create(folderA());
    EXPECT_EQ(service(true).resolveAuthorizedURL(folderA(), bookmark), folderA());
    // A readable bookmark of A offered for B is a mismatch even when the scope is not required;
    // the fallback above is not used for it.
    EXPECT_EQ(errorOf([&] { service().resolveAuthorizedURL(caseRoot() + QStringLiteral("/B"), bookmark); }),
              Case::bookmarkMismatch);

    // The folder is replaced by another of the same name: the bookmark is stale.
    QDir().rename(folderA(), caseRoot() + QStringLiteral("/A-old"));
    // The recorded path exists again, so the path alone would look valid. The old bookmark must
    // still lead to authorizationRequired, even from a service that could otherwise fall back to
    // the path.
    QDir().mkpath(folderA());
    EXPECT_EQ(errorOf([&] { service(false).resolveAuthorizedURL(folderA(), bookmark); }), Case::authorizationRequired);
}

TEST_F(ArchiveDirectoryAccessServiceTest, OpeningThroughTheBookmarkStopsAccessAfterwards)
{
    EXPECT_EQ(service(true).openArchiveDirectory(folderA(), Bookmark::create(folderA()), std::nullopt), folderA());
    EXPECT_EQ(opened, QStringList{folderA()});
    // The lists are compared in order, so each folder started must also have been stopped.
    EXPECT_EQ(started, stopped);
}

// Opening is more lenient than resolving: resolveAuthorizedURL throws on a bookmark of another
// folder even without a required scope, while openArchiveDirectory then goes on to the recorded
// path.
TEST_F(ArchiveDirectoryAccessServiceTest, BookmarkOfAnotherFolderFallsBackOnlyWithoutRequiredScope)
{
    const QByteArray other = Bookmark::create(caseRoot() + QStringLiteral("/B"));
    EXPECT_EQ(service(false).openArchiveDirectory(folderA(), other, std::nullopt), folderA());
    EXPECT_EQ(errorOf([&] { service(true).openArchiveDirectory(folderA(), other, std::nullopt); }), Case::bookmarkMismatch);
    EXPECT_EQ(started, stopped);
}

TEST_F(ArchiveDirectoryAccessServiceTest, OpeningThroughTheRootRequiresContainment)
{
    // With no bookmark, access comes through the root passed as the last argument. It covers
    // folders below it and the root itself; Other/A lies outside and needs its own authorization.
    EXPECT_EQ(service(true).openArchiveDirectory(folderA(), std::nullopt, caseRoot()), folderA());
    EXPECT_EQ(service(true).openArchiveDirectory(caseRoot(), std::nullopt, caseRoot()), caseRoot());
    EXPECT_EQ(errorOf([&] { service(true).openArchiveDirectory(base() + QStringLiteral("/Other/A"), std::nullopt, caseRoot()); }),
              Case::authorizationRequired);
    EXPECT_EQ(started, stopped);
}

TEST_F(ArchiveDirectoryAccessServiceTest, LinkedRecordedFolderIsNeverOpened)
{
    // The link sits inside the root and points to a real folder, so neither containment nor its
    // target may excuse it. The empty opened list shows that the refusal comes before the file
    // manager is called.
    QFile::link(folderA(), caseRoot() + QStringLiteral("/link"));
    const QString link = caseRoot() + QStringLiteral("/link");
    EXPECT_EQ(errorOf([&] { service(false).openArchiveDirectory(link, std::nullopt, std::nullopt); }),
              Case::symbolicLinkNotAllowed);
    EXPECT_EQ(errorOf([&] { service(false).openArchiveDirectory(link, std::nullopt, caseRoot()); }),
              Case::symbolicLinkNotAllowed);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ArchiveDirectoryAccessServiceTest, FileManagerRefusalEndsAtOnce)
{
    // Both a bookmark and a root are offered, so another route would remain after the first
    // refusal. Exactly one recorded open shows that it isn't tried.
    openSucceeds = false;
    EXPECT_EQ(errorOf([&] { service(false).openArchiveDirectory(folderA(), Bookmark::create(folderA()), caseRoot()); }),
              Case::finderOpenFailed);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(started, stopped);
    EXPECT_EQ(ArchiveDirectoryAccessError(Case::finderOpenFailed).message(),
              QStringLiteral("文件管理器未能打开当前归档目录，请稍后重试。"));
}
}
