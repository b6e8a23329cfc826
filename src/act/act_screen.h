#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The Act thread screen's rules, as its views call them: each function hands a view's values to
// the pure rules of the thread view, its rows, texts, menu and attachments, and gives back what
// QML reads. The screen's enumerations live here, so views switch on their names.
class ActScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // How far above its end the thread's list still counts as at the bottom.
    Q_PROPERTY(double bottomSlack READ bottomSlack CONSTANT)

public:
    using QObject::QObject;

    // Key actions, as routeKey() answers them.
    enum KeyAction {
        Pass,
        PassNoted,
        CancelDictation,
        CloseMenu,
        ClearSelection,
        DropReply,
        InsertNewline,
        Submit,
        SubmitAfterDictation
    };
    Q_ENUM(KeyAction)

    // The rows of the message menu.
    enum MenuActionKind { Reply, Copy, Select, Share, Delete };
    Q_ENUM(MenuActionKind)

    // {content, bubbleMax, cardWidth}
    Q_INVOKABLE static QVariantMap widths(double scrollWidth, bool compact);
    Q_INVOKABLE static QString listStateLine(bool loaded, bool loadFailed, bool empty,
                                             bool olderFailed, bool loadingOlder, bool hasMore);
    double bottomSlack() const;
    // {headerCompact, atBottom, loadOlder}
    Q_INVOKABLE static QVariantMap evaluateScroll(const QRectF &content, double viewportHeight,
                                                  bool loaded, bool hasMore, bool loadingOlder);
    // `state`: {dictating, menuOpen, selecting, composerFocused, replying, composing}
    Q_INVOKABLE static KeyAction routeKey(int key, int modifiers, const QVariantMap &state);
    Q_INVOKABLE static QString newMessagesText(int count);
    Q_INVOKABLE static double typingDotLevel(double seconds, double phase);
    Q_INVOKABLE static double draftingWave(double seconds, int index);
    Q_INVOKABLE static QString replyBarText(const QString &quote);
    Q_INVOKABLE static QString replyBarTitle(const QString &role);
    Q_INVOKABLE static QString replyQuoteAccessibleName(const QString &role, const QString &text);
    // [{kind, title, symbol, danger, separated}] for the message of that id among `messages`;
    // `kind` is a MenuActionKind.
    Q_INVOKABLE static QVariantList menuActions(QObject *messages, const QString &messageId);
    Q_INVOKABLE static double menuPanelHeight(const QVariantList &actions);
    // {bubble, pill, menu, picker}
    Q_INVOKABLE static QVariantMap menuLayout(const QRectF &bubble, const QPointF &click,
                                              const QString &role, bool canReact,
                                              double panelHeight, const QSizeF &overlay,
                                              const QPointF &origin);
    Q_INVOKABLE static QSizeF attachmentImageSize(const QVariant &width, const QVariant &height,
                                                  double maxSide);
    Q_INVOKABLE static QString fileCardCaption(const QString &name, qint64 size);
    Q_INVOKABLE static QString formattedSize(qint64 bytes);
    Q_INVOKABLE static QString draftBadgeText(const QString &name);
    Q_INVOKABLE static QString draftStatusText(const QString &state, const QString &failure,
                                               qint64 size);
    Q_INVOKABLE static QString draftAccessibilityText(bool photo, const QString &name,
                                                      const QString &state, const QString &failure);
    Q_INVOKABLE static QUrl shareUrl();
    Q_INVOKABLE static QUrl shareMailUrl(const QString &text);
    // Hands an http or https link to the default browser; any other scheme is refused.
    Q_INVOKABLE static bool openLink(const QUrl &url);
    // Puts the text on the clipboard and reads it back: true only when it is there.
    Q_INVOKABLE static bool copyText(const QString &text);
    // Local files among dropped or chosen URLs, in their order.
    Q_INVOKABLE static QList<QUrl> fileUrls(const QList<QUrl> &urls);
    // The toast for an issue of the composer's dictation (a DictationController::Issue).
    Q_INVOKABLE static QString dictationIssueText(int issue);
    // "Today 3:07 PM", "Yesterday 3:07 PM", "Wed, Mar 5, 3:07 PM".
    Q_INVOKABLE static QString timeHeaderLabel(const QDateTime &date);
    // "Ada" for the intro's greeting: the display name's first word, else the address's name.
    Q_INVOKABLE static QString firstName(const QString &displayName, const QString &email);
    // [{id, title}] of the attached notes found in the store, in the order attached.
    Q_INVOKABLE static QVariantList attachedNotes(QObject *store, const QStringList &ids);
    // The name filters of the file dialog: every name the composer takes when dropped.
    Q_INVOKABLE static QStringList fileDialogFilters();
};

} // namespace vesko
