#pragma once

#include "service/integrations_endpoints.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace vesko {

class Clock;
class WorkspaceStore;

// Asks the account's service for a live-dictation grant, in the user's first preferred
// language. Throws CancellationError when the store is gone, and the service client's errors.
QCoro::Task<DictationStreamInfo> requestStreamGrant(QPointer<WorkspaceStore> store);

// The first of the system's preferred user-interface languages ("en-US"); none under the C
// locale.
std::optional<QString> preferredDictationLanguage();

// Whether a granted websocket address may be opened: wss with a host, or ws with a host while
// the service itself is plain http (a development service). Audio and the provider's key never
// travel in clear to a production grant.
bool isAcceptableStreamURL(const QUrl &url, const QUrl &serviceBase);

// One process-wide holder of a grant requested ahead of use (when the pointer reaches a
// microphone button), so that a dictation started soon after need not wait for the service. A
// held request serves one dictation, only while it is younger than 40 s, and only for the
// account it was requested for: after a sign-out and sign-in the next account never streams on
// the previous one's grant. Main thread only.
class DictationSessionPrefetch
{
public:
    using Grant = std::optional<DictationStreamInfo>;
    // The held request, in flight or finished. It never fails: an error, a cancellation or a
    // store that is gone all give no grant.
    using Handle = QFuture<Grant>;
    using Request = std::function<QCoro::Task<DictationStreamInfo>()>;

    static constexpr std::chrono::seconds maxAge { 40 };

    static DictationSessionPrefetch &shared();

    explicit DictationSessionPrefetch(Clock *clock = nullptr);

    Clock &clock() const { return *m_clock; }
    void setClock(Clock *clock);

    // Starts `request` for `store` unless a fresh request for that store is held already. A
    // stale request, or one for another store, is dropped without being cancelled.
    void prefetch(Request request, WorkspaceStore *store);
    // Whether a request is held that was started less than 40 s ago (or, after the clock went
    // back, in the future).
    bool isFresh() const;
    // The held request when it is fresh and was made for `store`; the holder is emptied in
    // every case.
    std::optional<Handle> take(WorkspaceStore *store);
    // The held request, left where it is (tests wait for it to come in).
    std::optional<Handle> held() const { return m_ready; }

private:
    Clock *m_clock;
    std::optional<Handle> m_ready;
    std::optional<QDateTime> m_requestedAt;
    QPointer<WorkspaceStore> m_store;
};

} // namespace vesko
