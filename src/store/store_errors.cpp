#include "store/workspace_store.h"

#include "service/service_errors.h"

namespace vesko {

namespace {

const QString kGenericFailure = QStringLiteral("Something went wrong. Please try again.");
constexpr std::chrono::milliseconds kToastLifetime { 2500 };

} // namespace

QString errorMessage(const std::exception_ptr &error, const QString &fallback)
{
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const VeskoServerError &serverError) {
        return serverError.message;
    } catch (const VeskoAPIError &apiError) {
        switch (apiError.kind()) {
        case VeskoAPIError::Kind::server:
        case VeskoAPIError::Kind::http:
            return apiError.message();
        default:
            return apiError.errorDescription();
        }
    } catch (...) {
        return fallback;
    }
}

void WorkspaceStore::handleError(const std::exception_ptr &error, bool silent)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        switch (apiError.kind()) {
        case VeskoAPIError::Kind::offline:
        case VeskoAPIError::Kind::timedOut:
        case VeskoAPIError::Kind::network:
            setIsOffline(true);
            return;
        case VeskoAPIError::Kind::unauthorized:
            if (!m_didRequestSignOut) {
                m_didRequestSignOut = true;
                teardown();
                if (onSignOutRequested)
                    onSignOutRequested(true);
            }
            return;
        default:
            break;
        }
    } catch (...) {
    }
    if (silent)
        return;
    showToast(errorMessage(error, kGenericFailure), false, false);
}

void WorkspaceStore::showToast(const QString &text, bool persistent, bool isError)
{
    const ToastMessage toast { QUuid::createUuid(), text, isError };
    setToast(toast);
    m_toastTask.cancel();
    if (persistent)
        return;
    m_toastTask.start(
        [this, guard = QPointer(this), id = toast.id](CancellationToken token) -> QCoro::Task<> {
            co_await sleep(*m_clock, kToastLifetime, token);
            if (!alive(guard, token))
                co_return;
            if (m_toast && m_toast->id == id)
                setToast(std::nullopt);
        });
}

} // namespace vesko
