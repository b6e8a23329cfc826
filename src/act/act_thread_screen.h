#pragma once

#include "model/act_message.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The arithmetic and the texts of the Act thread screen, apart from its views so that tables can
// test them: the column widths, the line at the top of the list, what a scroll position means,
// where a key goes, the values of a message row, the menu and its placement, picture sizes and
// the captions of attachments.
namespace vesko {
class InfoDictionary;
}

namespace vesko::ActThreadScreen {

// ---- Thread view ---------------------------------------------------------------------------

struct Widths
{
    double content = 0; // the list column
    double bubbleMax = 0; // bubbles, quotes and attachments
    double cardWidth = 0; // plan cards and the drafting card

    friend bool operator==(const Widths &, const Widths &) = default;
};
// The column is the scroll area's width capped at 760, less two margins of 16 (compact) or 24.
Widths widths(double scrollWidth, bool compact);

struct ListState
{
    bool loaded = false;
    bool loadFailed = false; // the first page failed and none arrived since
    bool empty = true;
    bool olderFailed = false;
    bool loadingOlder = false;
    bool hasMore = false;
};
// The centred line at the top of the list; empty when the intro shows instead.
QString listStateLine(const ListState &state);

struct ScrollInput
{
    QRectF content; // the list content in the scroll area's coordinates (y < 0 scrolled down)
    double viewportHeight = 0;
    bool loaded = false;
    bool hasMore = false;
    bool loadingOlder = false;
};
struct ScrollEvaluation
{
    bool headerCompact = false;
    bool atBottom = false; // marks the thread seen as well
    bool loadOlder = false;

    friend bool operator==(const ScrollEvaluation &, const ScrollEvaluation &) = default;
};
ScrollEvaluation evaluateScroll(const ScrollInput &input);

// What the thread's key monitor does with a key press.
enum class KeyAction {
    pass, // not consumed
    passNoted, // not consumed; the composer saw a key (its time is recorded)
    cancelDictation,
    closeMenu,
    clearSelection,
    dropReply,
    insertNewline, // consumed: a line break at the caret
    submit,
    submitAfterDictation, // finish dictation, wait for its words, then submit
};
struct KeyInput
{
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    bool dictating = false;
    bool menuOpen = false;
    bool selecting = false; // a message's text is selectable
    bool composerFocused = false;
    bool replying = false;
    bool composing = false; // the field holds pre-edit (marked) text of an input method
};
KeyAction routeKey(const KeyInput &input);

// ---- Message row --------------------------------------------------------------------------

// The emoji on a part: the `reactions` map's entry for the part in decimal; without a map the
// older single reaction, on part 0 only.
std::optional<QString> reactionOfPart(const ActMessage &message, int part);
// Assistant texts split into their bubbles, a user text whole; with attachments, blank parts go.
QStringList messageBubbleParts(const ActMessage &message);
// The reaction index of the bubble at a position: the attachment stack counts as part 0.
int reactionPart(const ActMessage &message, int position);
double reactionInset(const ActMessage &message, int part);
double firstPartInset(const ActMessage &message, double fallback);
double topSpacing(qsizetype index, const QList<ActMessage> &messages);
// "failed" (the retry line), "Delivered", "Read" under the newest user message, else empty.
QString receiptLine(qsizetype index, const QList<ActMessage> &messages);
// A pending plan drafted more than a day before the thread opened carries its date to the card.
std::optional<QDateTime> draftedAt(const ActMessage &message, const QDateTime &openedAt);
// The sentence of a carried-out plan; none when there is nothing to say.
std::optional<QString> doneText(const ActMessage &message);
// "1 new message", "3 new messages".
QString newMessagesText(int count);

// ---- Motion -------------------------------------------------------------------------------

// The ease-in-out curve (0.42, 0) (0.58, 1) at x clamped to 0…1.
double solveTimingCurve(double x);
// The level of a typing dot at a time in seconds, a dot `phase` seconds behind the first.
double typingDotLevel(double seconds, double phase);
// How far a drafting bar has faded (0…1) at a time in seconds.
double draftingWave(double seconds, int index);

// ---- Replies ------------------------------------------------------------------------------

// Splits at every newline character (a CR LF pair is one); `maxSplits` < 0 means no limit.
QStringList splitOnNewlines(const QString &text, int maxSplits, bool omitEmpty);
// The quote on one line for the reply bar.
QString replyBarText(const QString &quote);
QString replyBarTitle(ActMessageRole role);
QString replyQuoteAccessibleName(ActMessageRole role, const QString &text);
// The link shared after an assistant message's text, on the build's website host.
QUrl shareUrl();
QUrl shareUrl(const InfoDictionary &bundle);
// The body of the "Email" choice: the text, a blank line and the link.
QUrl shareMailUrl(const QString &text);

// ---- Message menu -------------------------------------------------------------------------

enum class MenuActionKind { reply, copy, select, share, remove };
struct MenuAction
{
    MenuActionKind kind;
    QString title;
    QString symbol; // the icon name
    bool danger = false;
    bool separated = false;

    friend bool operator==(const MenuAction &, const MenuAction &) = default;
};
QList<MenuAction> menuActions(const ActMessage &message);
double menuPanelHeight(const QList<MenuAction> &actions);

inline constexpr double kPillWidth = 262;
inline constexpr double kPillHeight = 46;
inline constexpr double kPanelWidth = 196;
inline constexpr double kPickerWidth = 306;
inline constexpr double kPickerHeight = 340;

struct MenuLayout
{
    QRectF bubble;
    QPointF pill;
    QPointF menu;
    QPointF picker;

    friend bool operator==(const MenuLayout &, const MenuLayout &) = default;
};
struct MenuInput
{
    QRectF bubble; // window coordinates
    QPointF click;
    ActMessageRole role = ActMessageRole::user;
    bool canReact = false;
    double panelHeight = 0;
    QSizeF overlay; // W × H
    QPointF origin; // the overlay's origin in window coordinates
};
MenuLayout menuLayout(const MenuInput &input);

// ---- Bubble registry ----------------------------------------------------------------------

struct BubbleEntry
{
    QString messageId;
    int part = 0;
    QString text;
    ActMessageRole role = ActMessageRole::user;
    QRectF frame; // window coordinates

    friend bool operator==(const BubbleEntry &, const BubbleEntry &) = default;
};
// Minimum edges inside, maximum edges outside.
bool frameContains(const QRectF &frame, const QPointF &point);

// ---- Attachments --------------------------------------------------------------------------

// The shown size of a sent photo: its longer side at `maxSide`, at least 72 × 56; 4 : 3 until
// its size is known.
QSizeF attachmentImageSize(std::optional<double> width, std::optional<double> height,
                           double maxSide);
// "PDF · 2.4 MB"; the parts that are not empty.
QString fileCardCaption(const QString &name, qint64 size);
// Sizes as people read them on this platform: SI units, one decimal.
QString formattedSize(qint64 bytes);
// The file name's extension, upper-cased, at most 4 characters; "FILE" without one.
QString draftBadgeText(const QString &name);
QString draftStatusText(const QString &state, const QString &failure, qint64 size);
QString draftAccessibilityText(bool photo, const QString &name, const QString &state,
                               const QString &failure);

} // namespace vesko::ActThreadScreen

namespace vesko {

// The screen's rules for its views.
class ActScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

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

    // {content, bubbleMax, cardWidth}
    Q_INVOKABLE static QVariantMap widths(double scrollWidth, bool compact);
    Q_INVOKABLE static QString listStateLine(bool loaded, bool loadFailed, bool empty,
                                             bool olderFailed, bool loadingOlder, bool hasMore);
    // {headerCompact, atBottom, loadOlder}
    Q_INVOKABLE static QVariantMap evaluateScroll(const QRectF &content, double viewportHeight,
                                                  bool loaded, bool hasMore, bool loadingOlder);
    // `state`: {dictating, menuOpen, selecting, composerFocused, replying, composing}
    Q_INVOKABLE static int routeKey(int key, int modifiers, const QVariantMap &state);
    Q_INVOKABLE static QString newMessagesText(int count);
    Q_INVOKABLE static double typingDotLevel(double seconds, double phase);
    Q_INVOKABLE static double draftingWave(double seconds, int index);
    Q_INVOKABLE static QString replyBarText(const QString &quote);
    Q_INVOKABLE static QString replyBarTitle(const QString &role);
    Q_INVOKABLE static QString replyQuoteAccessibleName(const QString &role, const QString &text);
    // [{kind, title, symbol, danger, separated}] for the message of that id among `messages`.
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
