#pragma once

#include "platform/kept_task.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace vesko {

class ActThreadModel;

// What the Act thread asks of its list's scrolling, and what the list tells it back: go to the
// end (animated or not), keep a row in place while older rows arrive above it, reveal a quoted
// message and highlight it for a moment, and count the messages that arrived while the reader
// was away from the end. Each request carries a new serial; the view acts on every change.
class ActThreadScroll : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Act thread owns its scroll requests")

    Q_PROPERTY(int unseen READ unseen NOTIFY unseenChanged)
    Q_PROPERTY(int bottomRequestSerial READ bottomRequestSerial NOTIFY bottomRequestChanged)
    Q_PROPERTY(bool bottomRequestAnimated READ bottomRequestAnimated NOTIFY bottomRequestChanged)
    Q_PROPERTY(QString scrollAnchorId READ scrollAnchorId NOTIFY scrollAnchorChanged)
    Q_PROPERTY(int scrollAnchorSerial READ scrollAnchorSerial NOTIFY scrollAnchorChanged)
    Q_PROPERTY(QString revealRequestId READ revealRequestId NOTIFY revealRequestChanged)
    Q_PROPERTY(int revealRequestSerial READ revealRequestSerial NOTIFY revealRequestChanged)
    Q_PROPERTY(QString highlightedId READ highlightedIdText NOTIFY highlightedIdChanged)
    // The list shows its end; the view writes it as the reader scrolls.
    Q_PROPERTY(bool isAtBottom READ isAtBottom WRITE setAtBottom)

public:
    static constexpr std::chrono::milliseconds kHighlight { 1400 };

    struct BottomRequest
    {
        int serial = 0;
        bool animated = false;
        friend bool operator==(const BottomRequest &, const BottomRequest &) = default;
    };
    struct ScrollAnchor
    {
        QString id; // a message id
        int serial = 0;
        friend bool operator==(const ScrollAnchor &, const ScrollAnchor &) = default;
    };

    explicit ActThreadScroll(ActThreadModel &thread);
    ~ActThreadScroll() override;

    ActThreadModel &thread() const { return m_thread; }
    int unseen() const { return m_unseen; }
    BottomRequest bottomRequest() const { return m_bottomRequest; }
    void setBottomRequest(BottomRequest request);
    const std::optional<ScrollAnchor> &scrollAnchor() const { return m_scrollAnchor; }
    const std::optional<ScrollAnchor> &revealRequest() const { return m_revealRequest; }
    const std::optional<QString> &highlightedId() const { return m_highlightedId; }
    bool isAtBottom() const { return m_isAtBottom; }
    void setAtBottom(bool atBottom) { m_isAtBottom = atBottom; }

    // Counts the thread as seen up to its last message.
    Q_INVOKABLE void markSeen();
    // The new-messages pill: scroll to the end, animated, and count the thread as seen.
    Q_INVOKABLE void requestBottom();
    // The thread's messages changed: at the end the list follows them, away from it they count
    // as unseen.
    void followMessages();
    // The first page arrived: the list shows its end at once.
    void showFirstPage();
    // Older rows arrived above this message, which stays where it is on screen.
    void keepInPlace(const QString &messageId);
    // Brings the message into view and highlights it for a moment.
    void reveal(const QString &messageId);

Q_SIGNALS:
    void unseenChanged();
    void bottomRequestChanged();
    void scrollAnchorChanged();
    void revealRequestChanged();
    void highlightedIdChanged();

private:
    int bottomRequestSerial() const { return m_bottomRequest.serial; }
    bool bottomRequestAnimated() const { return m_bottomRequest.animated; }
    QString scrollAnchorId() const { return m_scrollAnchor ? m_scrollAnchor->id : QString(); }
    int scrollAnchorSerial() const { return m_scrollAnchor ? m_scrollAnchor->serial : 0; }
    QString revealRequestId() const { return m_revealRequest ? m_revealRequest->id : QString(); }
    int revealRequestSerial() const { return m_revealRequest ? m_revealRequest->serial : 0; }
    QString highlightedIdText() const { return m_highlightedId.value_or(QString()); }

    void setUnseen(int count);
    void setScrollAnchor(std::optional<ScrollAnchor> anchor);
    void setRevealRequest(std::optional<ScrollAnchor> anchor);
    void setHighlightedId(std::optional<QString> id);

    ActThreadModel &m_thread;
    int m_unseen = 0;
    std::optional<QString> m_seenId;
    BottomRequest m_bottomRequest;
    std::optional<ScrollAnchor> m_scrollAnchor;
    std::optional<ScrollAnchor> m_revealRequest;
    int m_anchorSerial = 0;
    std::optional<QString> m_highlightedId;
    KeptTask m_highlightTask;
    bool m_isAtBottom = true;
};

} // namespace vesko
