#include "act/act_thread_scroll.h"

#include "act/act_thread_model.h"

#include <QPointer>

namespace vesko {

ActThreadScroll::ActThreadScroll(ActThreadModel &thread)
    : QObject(&thread)
    , m_thread(thread)
{
}

ActThreadScroll::~ActThreadScroll()
{
    m_highlightTask.cancel();
}

void ActThreadScroll::setUnseen(int count)
{
    if (m_unseen == count)
        return;
    m_unseen = count;
    Q_EMIT unseenChanged();
}

void ActThreadScroll::setBottomRequest(BottomRequest request)
{
    if (m_bottomRequest == request)
        return;
    m_bottomRequest = request;
    Q_EMIT bottomRequestChanged();
}

void ActThreadScroll::setScrollAnchor(std::optional<ScrollAnchor> anchor)
{
    m_scrollAnchor = std::move(anchor);
    Q_EMIT scrollAnchorChanged();
}

void ActThreadScroll::setRevealRequest(std::optional<ScrollAnchor> anchor)
{
    m_revealRequest = std::move(anchor);
    Q_EMIT revealRequestChanged();
}

void ActThreadScroll::setHighlightedId(std::optional<QString> id)
{
    if (m_highlightedId == id)
        return;
    m_highlightedId = std::move(id);
    Q_EMIT highlightedIdChanged();
}

void ActThreadScroll::markSeen()
{
    const QList<ActMessage> &messages = m_thread.messages();
    m_seenId = messages.isEmpty() ? std::nullopt : std::optional(messages.last().id);
    if (m_unseen != 0)
        setUnseen(0);
}

void ActThreadScroll::requestBottom()
{
    setBottomRequest({ m_bottomRequest.serial + 1, true });
    markSeen();
}

void ActThreadScroll::followMessages()
{
    const QList<ActMessage> &messages = m_thread.messages();
    if (!m_isAtBottom) {
        setUnseen(int(ActMessage::unseenCount(messages, m_seenId)));
        return;
    }
    const bool animated = messages.isEmpty() || !messages.last().streaming;
    setBottomRequest({ m_bottomRequest.serial + 1, animated });
    markSeen();
}

void ActThreadScroll::showFirstPage()
{
    setBottomRequest({ m_bottomRequest.serial + 1, false });
    markSeen();
}

void ActThreadScroll::keepInPlace(const QString &messageId)
{
    setScrollAnchor(ScrollAnchor { messageId, ++m_anchorSerial });
}

void ActThreadScroll::reveal(const QString &messageId)
{
    setRevealRequest(ScrollAnchor { messageId, ++m_anchorSerial });
    setHighlightedId(messageId);
    m_highlightTask.start([this, guard = QPointer(this)](CancellationToken token) -> QCoro::Task<> {
        const bool slept = co_await sleep(m_thread.clock(), kHighlight, token);
        if (!slept || threadPartEnded(guard))
            co_return;
        setHighlightedId(std::nullopt);
    });
}

} // namespace vesko
