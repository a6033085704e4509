#include "MainWindowSession.h"

#include "common/AwaitTask.h"

#include "app/RootView.h"
#include "app/TessaruneApp.h"
#include "store/DeliveryStore.h"
#include "ui/services/SoftwareUpdateController.h"

#include <QElapsedTimer>

MainWindowSession::MainWindowSession(std::unique_ptr<DeliveryStore> store, StartUp startUp)
    : m_store(std::move(store))
    , m_softwareUpdater(SoftwareUpdateController::live(false))
    , m_app(std::make_unique<TessaruneApp>(*m_store, *m_softwareUpdater, false))
    , m_window(m_app->openMainWindow())
    , m_driver(m_window)
{
    // The window's start-up preparation loads the task file and the log and re-indexes the remembered
    // case root, publishing as it goes; a user acts on what it shows once it has settled.
    if (startUp == StartUp::settled)
        waitUntilSettled();
}

MainWindowSession::~MainWindowSession()
{
    if (!m_store)
        return;
    // A store's operations resume on the event loop: the windows go first, then the store once the
    // work they started (a message body read for the detail, say) has ended.
    m_app.reset();
    waitUntilSettled();
}

void MainWindowSession::quit()
{
    m_app->quitWithoutQuestion();
    m_app.reset();
    m_softwareUpdater.reset();
    m_store.reset();
}

void MainWindowSession::waitUntilSettled() const
{
    // On a busy machine the store's work in flight (the start-up's loads on their threads, say) can publish
    // nothing for longer than the quiet period below, so it is waited for first.
    awaitTask(m_store->drained());
    QElapsedTimer sinceChange;
    sinceChange.start();
    const QMetaObject::Connection following =
        QObject::connect(m_store.get(), &DeliveryStore::changed, [&sinceChange] { sinceChange.restart(); });
    WindowDriver::waitUntil(
        [&] {
            if (!m_store->didPrepareLocalServices() || sinceChange.elapsed() < 500 || m_store->hasProcessingTask()
                || m_store->caseDirectoryConnectionState().kind == ServiceConnectionState::Kind::checking)
                return false;
            const QList<DeliveryTask> tasks = m_store->tasks();
            return std::none_of(tasks.cbegin(), tasks.cend(), [this](const DeliveryTask &task) {
                return m_store->messageBodyState(task.id).kind == MessageBodyLoadState::Kind::loading;
            });
        },
        30000);
    QObject::disconnect(following);
}

bool MainWindowSession::select(AppSection section)
{
    if (!m_driver.click(QStringLiteral("sidebarItem-") + rawValue(section)))
        return false;
    return WindowDriver::waitUntil(
        [this, section] {
            const RootView *root = m_window->rootView();
            return root->selection() == section && root->screen() != nullptr && root->screen()->isVisible();
        },
        5000);
}
