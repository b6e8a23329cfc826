/*
 * Requests a live-dictation grant ahead of use and hands it out at most once. prefetch() records
 * the time and the store, then starts runPrefetch(), which delivers through a QPromise; take()
 * returns the matching future and empties the holder. Age is counted from the start of the
 * request, not from its answer. The free functions make the service request, choose its language
 * and check a stream address.
 */
#include "dictation/dictation_session_prefetch.h"

#include "platform/clock.h"
#include "service/service_errors.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QLocale>
#include <QPromise>

#include <memory>

namespace vesko {

namespace {

// The coroutine holds request and promise by value, so both last until the answer arrives, even if
// the holder has moved on to another request.
QCoro::Task<> runPrefetch(DictationSessionPrefetch::Request request,
                          std::shared_ptr<QPromise<DictationSessionPrefetch::Grant>> promise)
{
    DictationSessionPrefetch::Grant grant;
    try {
        QCoro::Task<DictationStreamInfo> pending = request();
        grant = co_await pending;
    } catch (...) {
        // A failed prefetch leaves nothing behind; the dictation asks again itself.
        grant.reset();
    }
    promise->addResult(grant);
    promise->finish();
}

} // namespace

QCoro::Task<DictationStreamInfo> requestStreamGrant(QPointer<WorkspaceStore> store)
{
    if (!store)
        throw CancellationError();
    const std::optional<QString> language = preferredDictationLanguage();
    // The store is not touched after the await, since it may be gone by then.
    QCoro::Task<DictationStreamInfo> pending = store->api()->startDictationStream(language);
    DictationStreamInfo grant = co_await pending;
    co_return grant;
}

std::optional<QString> preferredDictationLanguage()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return std::nullopt;
    const QStringList languages = system.uiLanguages();
    if (languages.isEmpty() || languages.first().isEmpty()
        || languages.first() == QLatin1String("C"))
        return std::nullopt;
    return languages.first();
}

bool isAcceptableStreamURL(const QUrl &url, const QUrl &serviceBase)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // With an https service a ws address is refused; with an http one both schemes pass.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("wss")
        || (scheme == QLatin1String("ws")
            && serviceBase.scheme().toLower() == QLatin1String("http"));
}

DictationSessionPrefetch &DictationSessionPrefetch::shared()
{
    static DictationSessionPrefetch instance;
    return instance;
}

DictationSessionPrefetch::DictationSessionPrefetch(Clock *clock)
    : m_clock(clock ? clock : Clock::system())
{
}

void DictationSessionPrefetch::setClock(Clock *clock)
{
    m_clock = clock ? clock : Clock::system();
}

bool DictationSessionPrefetch::isFresh() const
{
    if (!m_ready || !m_requestedAt)
        return false;
    const qint64 age = m_requestedAt->msecsTo(m_clock->now());
    // An age of 39,999 ms is fresh and 40,000 is not.
    return age < std::chrono::milliseconds(maxAge).count();
}

void DictationSessionPrefetch::prefetch(Request request, WorkspaceStore *store)
{
    // The null test on m_store matters when `store` is null too: two null pointers would otherwise
    // compare equal.
    if (isFresh() && m_store && m_store == store)
        return;
    m_requestedAt = m_clock->now();
    m_store = store;
    auto promise = std::make_shared<QPromise<Grant>>();
    m_ready = promise->future();
    promise->start();
    // The Task is dropped here; a QCoro task starts at once and runs on without it.
    runPrefetch(std::move(request), promise);
}

std::optional<DictationSessionPrefetch::Handle>
DictationSessionPrefetch::take(WorkspaceStore *store)
{
    std::optional<Handle> handle;
    // A store that has gone cannot match: its pointer was cleared when it went.
    if (isFresh() && m_store && m_store == store)
        handle = m_ready;
    m_ready.reset();
    m_requestedAt.reset();
    m_store.clear();
    return handle;
}

} // namespace vesko
