#include "MainWindowSession.h"

#include "app/RootView.h"
#include "app/TessaruneApp.h"
#include "app/services/SoftwareUpdateController.h"
#include "store/DeliveryStore.h"

#include <QElapsedTimer>

MainWindowSession::MainWindowSession(std::unique_ptr<DeliveryStore> store)
    : m_store(std::move(store))
    , m_softwareUpdater(SoftwareUpdateController::live(false))
    , m_app(std::make_unique<TessaruneApp>(*m_store, *m_softwareUpdater, false))
    , m_window(m_app->openMainWindow())
    , m_driver(m_window)
{
    // The window's start-up preparation loads the task file and the log and re-indexes the remembered
    // case root, publishing as it goes; a user acts on what it shows once it has settled.
    QElapsedTimer sinceChange;
    sinceChange.start();
    const QMetaObject::Connection following =
        QObject::connect(m_store.get(), &DeliveryStore::changed, [&sinceChange] { sinceChange.restart(); });
    WindowDriver::waitUntil(
        [&] {
            return m_store->didPrepareLocalServices() && sinceChange.elapsed() > 500
                   && m_store->caseDirectoryConnectionState().kind != ServiceConnectionState::Kind::checking;
        },
        30000);
    QObject::disconnect(following);
}

MainWindowSession::~MainWindowSession() = default;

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
