/*
 * Runs the store's calendar account operations: reconnect, recheck and sign-out. Each shows a
 * checking state first, awaits the permission service through whileAlive and then replaces that
 * state with the outcome. Reconnect and recheck share one template and differ in the request and
 * in the function that reads its answer. Without a permission service they return and leave the
 * state alone.
 */
#include "store/DeliveryStore.h"

#include "hearing/CalendarConnectionReading.h"
#include "hearing/CalendarPermissionServicing.h"
#include "platform/calendar/CalendarStoreError.h"
#include "store/ErrorDescription.h"

namespace {

// How an account operation that threw reads as a connection state.
CalendarConnectionReading failedReading(const std::exception &error)
{
    // The pointer form of the cast gives null for other error types, so these fall through to the
    // general reading with their own text.
    const auto *calendarError = dynamic_cast<const CalendarStoreError *>(&error);
    if (calendarError && calendarError->errorCase() == CalendarStoreError::Case::credentialsRejected)
        return CalendarConnectionReading::afterRejectedPassword();
    return CalendarConnectionReading::afterFailedRequest(localizedDescription(error));
}

} // namespace

template<typename Answer>
QCoro::Task<> DeliveryStore::checkCalendarAccount(std::function<QCoro::Task<Answer>()> request,
                                                  CalendarConnectionReading (*reading)(Answer))
{
    m_calendarConnectionState = ServiceConnectionState::checking();
    publish();

    // After the try block exactly one of these two is set, which is why the answer is dereferenced
    // only when there is no failure.
    std::optional<Answer> answer;
    std::optional<CalendarConnectionReading> failure;
    try {
        QCoro::Task<Answer> requesting = request();
        answer = co_await whileAlive(std::move(requesting));
    } catch (const std::exception &error) {
        failure = failedReading(error);
    }
    applyCalendarConnectionReading(failure ? *failure : reading(*answer));
}

QCoro::Task<> DeliveryStore::reconnectCalendarAccount(QWidget *parent)
{
    const std::shared_ptr<CalendarPermissionServicing> permission = m_services.calendarPermissionService;
    if (!permission)
        co_return;
    // The lambda holds its own shared pointer, so the service outlives the suspended request even
    // if the store lets go of it.
    const std::function<QCoro::Task<bool>()> request = [permission, parent] { return permission->reconnect(parent); };
    QCoro::Task<> checking = checkCalendarAccount(request, &CalendarConnectionReading::afterRequest);
    co_await whileAlive(std::move(checking));
}

QCoro::Task<> DeliveryStore::recheckCalendarAccount()
{
    const std::shared_ptr<CalendarPermissionServicing> permission = m_services.calendarPermissionService;
    // The checking state doubles as a busy mark: a recheck asked for while an operation runs is
    // dropped, not queued.
    if (!permission || m_calendarConnectionState.kind == ServiceConnectionState::Kind::checking)
        co_return;
    const std::function<QCoro::Task<CalendarAuthorizationStatus>()> request = [permission] {
        return permission->recheck();
    };
    QCoro::Task<> checking = checkCalendarAccount(request, &CalendarConnectionReading::forStatus);
    co_await whileAlive(std::move(checking));
}

QCoro::Task<> DeliveryStore::signOutCalendarAccount()
{
    const std::shared_ptr<CalendarPermissionServicing> permission = m_services.calendarPermissionService;
    if (!permission || m_calendarConnectionState.kind == ServiceConnectionState::Kind::checking)
        co_return;
    m_calendarConnectionState = ServiceConnectionState::checking();
    publish();

    // The text is kept beyond the handler because the state is refreshed before the failure is
    // reported.
    std::optional<QString> failure;
    try {
        co_await whileAlive(permission->signOut());
    } catch (const std::exception &error) {
        failure = localizedDescription(error);
    }
    // This must come before the failure state is set, so that the failure is what stands at the
    // end.
    refreshCalendarConnectionState();
    if (failure) {
        // The account stays as it was: its password could not be removed from the keyring.
        m_calendarConnectionState = ServiceConnectionState::failed(QStringLiteral("退出日历账户失败：") + *failure);
        publish();
    }
}

std::optional<QUrl> DeliveryStore::calendarAccountServerURL() const
{
    return m_services.calendarPermissionService ? m_services.calendarPermissionService->accountServerURL()
                                                : std::nullopt;
}
