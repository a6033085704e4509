/*
 * Holds the service errors to their exact user-facing sentences, and checks that they compare by
 * value and survive a trip between threads. The sentences run as a table: each row stores a
 * callable that builds an error and returns its message, and one parameterised test compares the
 * result with the expected UTF-8 text. Changing the wording of a listed message therefore means
 * changing its row as well.
 */
#include "model/ArchiveSourceResolutionError.h"
#include "model/CaseDocumentArchiveError.h"
#include "model/CorrectiveRearchiveError.h"
#include "model/CourtDownloadError.h"
#include "model/DocumentFilingError.h"
#include "model/ArchiveTaskDirectorySelectionError.h"
#include "model/PastedMessageImportError.h"
#include "model/ReviewTaskActionError.h"

#include "common/TestSupport.h"

#include <QtConcurrent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The message is built when the row runs, so a row is cheap to list.
struct MessageRow {
    // Becomes the last part of the test's name, so it must be unique in the table and use
    // characters that GoogleTest accepts there.
    const char *name;
    std::function<QString()> message;
    const char *expected;
};

// Makes the callable for errors that are constructed directly from a case, with or without a
// further argument such as a filename. Errors made by a named factory, such as httpStatus(404),
// use a plain lambda in their row instead.
template<typename Error, typename... Arguments>
std::function<QString()> messageOf(Arguments... arguments)
{
    // The capture must be by value: the callable runs long after messageOf has returned, when
    // references to its parameters would dangle.
    return [=] { return Error(arguments...).message(); };
}

using Download = CourtDownloadError::Case;
using Archive = CaseDocumentArchiveError::Case;
using Rearchive = CorrectiveRearchiveError::Case;
using Source = ArchiveSourceResolutionError::Case;

// Where an error carries a payload, the row shows where it lands in the sentence:
// sourceCountMismatch(3, 2) puts 3 as the expected count and 2 as the actual one. An empty network
// detail still leaves the prefix with its colon.
const MessageRow messageRows[] = {
    {"httpStatus404", [] { return CourtDownloadError::httpStatus(404).message(); },
     "法院文书下载失败，HTTP 状态码为 404。"},
    {"networkEmptyDetail", [] { return CourtDownloadError::network(QString()).message(); }, "法院文书网络请求失败："},
    {"storageDetail", [] { return CourtDownloadError::storage(QStringLiteral("磁盘已满")).message(); },
     "法院文书暂存失败：磁盘已满"},
    {"emptyManifest", messageOf<CourtDownloadError>(Download::emptyManifest),
     "已等待法院页面最多60秒，但暂未收到 PDF 清单。可点击“重新安全下载”；应用会再次等待并自动扫描页面。"},
    {"incompleteManifest", messageOf<CourtDownloadError>(Download::incompleteManifest),
     "已等待法院页面60秒，页面仍在列出文书，未能取得完整的 PDF 清单。可点击“重新安全下载”；应用会再次等待并自动扫描页面。"},
    {"untrustedDocumentURL", messageOf<CourtDownloadError>(Download::untrustedDocumentURL),
     "页面返回的文书地址不属于受信任的法院 OSS 域名，已停止下载。"},
    {"anotherDownloadRunning", messageOf<CourtDownloadError>(Download::anotherDownloadRunning),
     "正在处理另一项法院送达，本任务尚未开始。可稍后重试。"},
    {"cancelled", messageOf<CourtDownloadError>(Download::cancelled), "本次下载已取消，任务保持可重试，未写入案件目录。"},
    {"archiveUnsafeFilename", messageOf<CaseDocumentArchiveError>(Archive::unsafeFilename, QStringLiteral("a.pdf")),
     "文书文件名不安全：a.pdf"},
    {"archiveRollbackFailed", messageOf<CaseDocumentArchiveError>(Archive::rollbackFailed, QStringLiteral("案件目录")),
     "归档中止后无法安全回滚本次新建文件：案件目录"},
    {"archiveUnsafeTarget", messageOf<CaseDocumentArchiveError>(Archive::unsafeTarget),
     "授权案件根目录、目标案件目录或目标文件未通过安全校验。"},
    {"rearchivePendingAudit", messageOf<CorrectiveRearchiveError>(Rearchive::pendingAudit),
     "上次归档的本地审计尚未补写完成；请先补写审计记录，再重新选择目录。"},
    {"rearchiveTaskChanged", messageOf<CorrectiveRearchiveError>(Rearchive::taskChanged),
     "归档过程中该事项已发生变化；新目录中的本次新建文件已回滚，请刷新后重试。"},
    {"sourceCountMismatch", [] { return ArchiveSourceResolutionError::sourceCountMismatch(3, 2).message(); },
     "暂存文书数量与归档记录不一致（应为 3 份，实际 2 份）。"},
    {"sourceAmbiguous", messageOf<ArchiveSourceResolutionError>(Source::ambiguousSource, QStringLiteral("b.pdf")),
     "存在多份同哈希暂存文书，无法唯一确认来源：b.pdf"},
    {"sourceStagingMissing", messageOf<ArchiveSourceResolutionError>(Source::taskStagingDirectoryMissing),
     "该事项的已归档暂存副本已被清理或不存在，不能安全重新归档。"},
    {"reviewPersistenceFailed", messageOf<ReviewTaskActionError>(ReviewTaskActionError::Case::persistenceFailed),
     "重新匹配已经完成，但未能保存到本地任务库。"},
    {"reviewInvalidPartyNames", messageOf<ReviewTaskActionError>(ReviewTaskActionError::Case::invalidPartyNames),
     "请输入完整的当事人姓名或单位名称，多个名称可用顿号分隔。"},
    {"pastedEmptyText", messageOf<PastedMessageImportError>(PastedMessageImportError::Case::emptyText),
     "请先粘贴完整的 12368 短信。"},
    {"pastedNoNewInformation", messageOf<PastedMessageImportError>(PastedMessageImportError::Case::noNewInformation),
     "没有从短信中识别到可用于补充的法院、案号、当事人或送达链接。"},
    {"folderChoiceDirectoryNotAvailable",
     messageOf<ArchiveTaskDirectorySelectionError>(ArchiveTaskDirectorySelectionError::Case::directoryNotAvailable),
     "所选文件夹不存在、不是目录或无法访问；请重新选择本案目录。"},
};

class ServiceErrorMessageTest : public testing::TestWithParam<MessageRow> {};

TEST_P(ServiceErrorMessageTest, IsTheFixedSentence)
{
    // The expected text is a narrow string, so it is decoded explicitly as UTF-8 before the
    // comparison.
    EXPECT_EQ(GetParam().message(), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, ServiceErrorMessageTest, testing::ValuesIn(messageRows),
                         [](const testing::TestParamInfo<MessageRow> &info) { return info.param.name; });

} // namespace

TEST(ServiceErrorTest, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(CourtDownloadError::httpStatus(404), CourtDownloadError::httpStatus(404));
    EXPECT_FALSE(CourtDownloadError::httpStatus(404) == CourtDownloadError::httpStatus(500));
    // Both errors carry the same text "a", so the case alone has to tell them apart.
    EXPECT_FALSE(CourtDownloadError::network(QStringLiteral("a")) == CourtDownloadError::storage(QStringLiteral("a")));
    // The same two numbers in swapped order are a different error, since one is the expected count
    // and the other the actual one.
    EXPECT_FALSE(ArchiveSourceResolutionError::sourceCountMismatch(3, 2)
                 == ArchiveSourceResolutionError::sourceCountMismatch(2, 3));
    EXPECT_FALSE(DocumentFilingError(DocumentFilingError::Case::incomingFileMissing)
                 == DocumentFilingError(DocumentFilingError::Case::targetIsDirectory));
}

TEST(ServiceErrorTest, ErrorThrownOnAPoolThreadReachesTheCallerWithItsCase)
{
    // Qt carries an exception out of a task through QException's clone() and raise(). An error
    // type without its own overrides would reach the caller as another type, and the catch below
    // would not match it.
    QFuture<void> work = QtConcurrent::run([] { throw CourtDownloadError::storage(QStringLiteral("x")); });
    try {
        // Waiting is what rethrows the stored error here, in the calling thread.
        work.waitForFinished();
        // Reached only when nothing was thrown; without it a lost error would let the test pass.
        FAIL() << "no error arrived";
    } catch (const CourtDownloadError &error) {
        // Case and payload are both checked, because a copy cut down to its base class would lose
        // them.
        EXPECT_EQ(error.errorCase(), CourtDownloadError::Case::storage);
        EXPECT_EQ(error.message(), QStringLiteral("法院文书暂存失败：x"));
    }
}
