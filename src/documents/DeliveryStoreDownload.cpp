#include "store/DeliveryStore.h"

#include "model/CourtDownloadError.h"

// Stand-in until the download workflow is built here: every task is reported as not ready, so a
// processing run records it as failed and fetches nothing.
QCoro::Task<> DeliveryStore::download(QUuid taskID)
{
    const bool known = indexOfTask(taskID) >= 0;
    const CourtDownloadError error(known ? CourtDownloadError::Case::taskNotReady
                                         : CourtDownloadError::Case::taskNotFound);
    m_downloadStates.insert(taskID, CourtDownloadState::failed(error.message(), known));
    publish();
    co_return;
}
