#include "act/act_thread_screen.h"

#include "act/act_attachment_files.h"
#include "act/act_messages_model.h"
#include "design/clipboard.h"
#include "dictation/dictation_controller.h"
#include "model/conversation_formatting.h"
#include "model/note_content.h"
#include "platform/info_dictionary.h"
#include "store/workspace_store.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace vesko::ActThreadScreen {

using namespace Qt::StringLiterals;

Widths widths(double scrollWidth, bool compact)
{
    const double margins = compact ? 32 : 48;
    const double content = scrollWidth < 760 ? std::max(0.0, scrollWidth - margins) : 760 - margins;
    return { content, std::min(0.78 * content, 560.0), std::min(0.92 * content, 540.0) };
}

QString listStateLine(const ListState &state)
{
    if (!state.loaded)
        return state.loadFailed ? u"Couldn\u2019t load your conversation."_s
                                : u"Loading your conversation\u2026"_s;
    if (state.empty)
        return {};
    if (state.olderFailed && !state.loadingOlder)
        return u"Couldn\u2019t load earlier messages. Scroll up to try again."_s;
    if (state.loadingOlder || state.hasMore)
        return u"Loading earlier messages\u2026"_s;
    return u"This is the beginning of your conversation with Vesko."_s;
}

ScrollEvaluation evaluateScroll(const ScrollInput &input)
{
    ScrollEvaluation out;
    out.headerCompact = input.content.top() < -24;
    out.atBottom = input.content.bottom() - input.viewportHeight < 80;
    out.loadOlder
        = input.content.top() > -160 && input.loaded && input.hasMore && !input.loadingOlder;
    return out;
}

KeyAction routeKey(const KeyInput &input)
{
    if (input.key == Qt::Key_Escape) {
        if (input.dictating)
            return KeyAction::cancelDictation;
        if (input.menuOpen)
            return KeyAction::closeMenu;
        if (input.selecting)
            return KeyAction::clearSelection;
        if (input.composerFocused && input.replying && !input.composing)
            return KeyAction::dropReply;
    }
    if (!input.composerFocused)
        return KeyAction::pass;
    if (input.key != Qt::Key_Return && input.key != Qt::Key_Enter)
        return KeyAction::passNoted;
    // The input method commits its pre-edit text with Return.
    if (input.composing)
        return KeyAction::passNoted;
    if (input.modifiers.testFlag(Qt::ShiftModifier))
        return KeyAction::insertNewline;
    return input.dictating ? KeyAction::submitAfterDictation : KeyAction::submit;
}

std::optional<QString> reactionOfPart(const ActMessage &message, int part)
{
    if (message.reactions) {
        const auto it = message.reactions->constFind(QString::number(part));
        if (it == message.reactions->cend())
            return std::nullopt;
        return it.value();
    }
    if (part == 0)
        return message.reaction;
    return std::nullopt;
}

QStringList messageBubbleParts(const ActMessage &message)
{
    QStringList parts = message.role == ActMessageRole::vesko
        ? ConversationFormatting::messageParts(message.text)
        : QStringList { message.text };
    if (!message.attachments.isEmpty())
        parts.removeIf([](const QString &part) { return part.trimmed().isEmpty(); });
    return parts;
}

int reactionPart(const ActMessage &message, int position)
{
    return message.attachments.isEmpty() ? position : position + 1;
}

double reactionInset(const ActMessage &message, int part)
{
    return reactionOfPart(message, part) ? 8 : 0;
}

double firstPartInset(const ActMessage &message, double fallback)
{
    if (!message.attachments.isEmpty())
        return 4;
    return message.replyTo ? 0 : fallback;
}

double topSpacing(qsizetype index, const QList<ActMessage> &messages)
{
    return ActMessage::startsGroup(index, messages) ? 14 : 3;
}

QString receiptLine(qsizetype index, const QList<ActMessage> &messages)
{
    if (index < 0 || index >= messages.size())
        return {};
    const ActMessage &message = messages[index];
    if (message.role != ActMessageRole::user || !message.receipt)
        return {};
    switch (*message.receipt) {
    case ActReceipt::failed:
        return u"failed"_s;
    case ActReceipt::sending:
        return {};
    case ActReceipt::delivered:
    case ActReceipt::read:
        break;
    }
    for (qsizetype i = messages.size() - 1; i > index; --i) {
        if (messages[i].role == ActMessageRole::user)
            return {};
    }
    return *message.receipt == ActReceipt::read ? u"Read"_s : u"Delivered"_s;
}

std::optional<QDateTime> draftedAt(const ActMessage &message, const QDateTime &openedAt)
{
    if (message.planState != PlanState::pending || !message.at.isValid())
        return std::nullopt;
    if (message.at.msecsTo(openedAt) > 86'400'000)
        return message.at;
    return std::nullopt;
}

std::optional<QString> doneText(const ActMessage &message)
{
    if (message.doneInfo && message.doneInfo->confirmation
        && !message.doneInfo->confirmation->isEmpty())
        return message.doneInfo->confirmation;
    if (message.turn && message.turn->plan) {
        if (std::optional<QString> summary
            = ConversationFormatting::doneSummary(message.turn->plan->output))
            return summary;
    }
    if (message.doneInfo && !message.doneInfo->label.isEmpty())
        return message.doneInfo->label;
    return std::nullopt;
}

QString newMessagesText(int count)
{
    return QString::number(count) + (count == 1 ? u" new message"_s : u" new messages"_s);
}

double solveTimingCurve(double x)
{
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    // The curve's x(t) rises monotonically: bisect for t, then read y(t).
    auto bezier = [](double t, double p1, double p2) {
        const double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        if (bezier(mid, 0.42, 0.58) < x)
            low = mid;
        else
            high = mid;
    }
    return bezier((low + high) / 2, 0.0, 1.0);
}

double typingDotLevel(double seconds, double phase)
{
    double x = std::fmod(seconds - phase, 1.2) / 1.2;
    if (x < 0)
        x += 1;
    if (x < 0.3)
        return solveTimingCurve(x / 0.3);
    if (x < 0.6)
        return 1 - solveTimingCurve((x - 0.3) / 0.3);
    return 0;
}

double draftingWave(double seconds, int index)
{
    const double s = seconds - 0.2 * index;
    double p = std::fmod(s, 1.6) / 1.6;
    if (p < 0)
        p += 1;
    return p < 0.5 ? solveTimingCurve(2 * p) : 1 - solveTimingCurve(2 * (p - 0.5));
}

namespace {

bool isNewline(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028
        || c == 0x2029;
}

} // namespace

QStringList splitOnNewlines(const QString &text, int maxSplits, bool omitEmpty)
{
    QStringList pieces;
    if (text.isEmpty())
        return omitEmpty ? pieces : QStringList { QString() };
    int splits = 0;
    qsizetype start = 0;
    qsizetype i = 0;
    auto add = [&](qsizetype end) {
        const QString piece = text.mid(start, end - start);
        if (!omitEmpty || !piece.isEmpty())
            pieces.append(piece);
    };
    while (i < text.size()) {
        const char32_t c = text[i].unicode();
        if (!isNewline(c) || (maxSplits >= 0 && splits >= maxSplits)) {
            ++i;
            continue;
        }
        // An empty piece does not count against the limit when it is omitted.
        const bool counts = !omitEmpty || i > start;
        add(i);
        const qsizetype width = (c == 0x0D && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        i += width;
        start = i;
        if (counts)
            ++splits;
    }
    add(text.size());
    return pieces;
}

QString replyBarText(const QString &quote)
{
    QString line = splitOnNewlines(quote, -1, true).join(u' ');
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && (line[from] == u' ' || line[from] == u'\t'))
        ++from;
    while (to > from && (line[to - 1] == u' ' || line[to - 1] == u'\t'))
        --to;
    return line.mid(from, to - from);
}

QString replyBarTitle(ActMessageRole role)
{
    return role == ActMessageRole::user ? u"Replying to yourself"_s : u"Replying to Vesko"_s;
}

QString replyQuoteAccessibleName(ActMessageRole role, const QString &text)
{
    return u"In reply to "_s + (role == ActMessageRole::user ? u"you"_s : u"Vesko"_s) + u": "_s
        + text;
}

QUrl shareUrl(const InfoDictionary &bundle)
{
    // The website the About page links to, not the service's API host; built as the About page
    // builds its links, so that a host with a port works the same in both.
    QUrl link(u"https://"_s + bundle.websiteHost() + u"/"_s, QUrl::StrictMode);
    link.setQuery(u"utm_source=mac_share&utm_medium=act_message"_s);
    return link;
}

QUrl shareUrl()
{
    static const QUrl url = shareUrl(InfoDictionary::main());
    return url;
}

QUrl shareMailUrl(const QString &text)
{
    const QString body = text + u"\n\n"_s + shareUrl().toString(QUrl::FullyEncoded);
    return QUrl(u"mailto:?body="_s + ConversationFormatting::mailQueryEncode(body));
}

QList<MenuAction> menuActions(const ActMessage &message)
{
    QList<MenuAction> actions;
    if (message.canReact())
        actions.append({ MenuActionKind::reply, u"Reply"_s, u"reply"_s });
    actions.append({ MenuActionKind::copy, u"Copy"_s, u"luCopy"_s });
    actions.append({ MenuActionKind::select, u"Select"_s, u"textCursor"_s });
    if (message.role == ActMessageRole::vesko)
        actions.append({ MenuActionKind::share, u"Share\u2026"_s, u"share"_s });
    if (message.role == ActMessageRole::user && message.canDelete())
        actions.append({ MenuActionKind::remove, u"Delete"_s, u"luTrash"_s, true, true });
    return actions;
}

double menuPanelHeight(const QList<MenuAction> &actions)
{
    const auto separated = std::count_if(actions.cbegin(), actions.cend(),
                                         [](const MenuAction &action) { return action.separated; });
    return 12 + 32 * double(actions.size()) + 9 * double(separated);
}

MenuLayout menuLayout(const MenuInput &input)
{
    const double w = input.overlay.width();
    const double h = input.overlay.height();
    const bool leading = input.role == ActMessageRole::vesko;
    MenuLayout out;
    const QRectF b = input.bubble.translated(-input.origin);
    out.bubble = b;

    QPointF pill(leading ? b.left() - 6 : b.right() + 6 - kPillWidth,
                 std::max(b.top() - kPillHeight - 8, 8.0));
    QPointF menu(leading ? b.left() : b.right() - kPanelWidth, b.bottom() + 8);
    if (menu.y() + input.panelHeight > h - 8) {
        const double floor = input.canReact ? pill.y() + kPillHeight + 8 : 16;
        const double clickY = input.click.y() - input.origin.y();
        menu.setY(
            std::min(std::max(clickY + 6, floor), std::max(floor, h - input.panelHeight - 8)));
    }
    // Kept under the pill, a panel by a bubble low in a short overlay would still run off its
    // bottom with Delete out of reach: the pill rises off its bubble to make room instead, and
    // in an overlay shorter than both the panel stays inside over the pill.
    if (const double overflow = menu.y() + input.panelHeight - (h - 8); overflow > 0) {
        if (input.canReact)
            pill.setY(std::max(pill.y() - overflow, 8.0));
        menu.setY(std::max(h - input.panelHeight - 8, 8.0));
    }
    QPointF picker(leading ? b.left() : b.right() - kPickerWidth, pill.y());

    auto clampX = [w](double x, double width) {
        return std::min(std::max(x, 8.0), std::max(8.0, w - width - 8));
    };
    pill.setX(clampX(pill.x(), kPillWidth));
    menu.setX(clampX(menu.x(), kPanelWidth));
    picker.setX(clampX(picker.x(), kPickerWidth));
    picker.setY(std::min(pill.y(), std::max(8.0, h - kPickerHeight - 8)));
    out.pill = pill;
    out.menu = menu;
    out.picker = picker;
    return out;
}

bool frameContains(const QRectF &frame, const QPointF &point)
{
    return point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
}

namespace {

// Rounds halves away from zero.
double roundedPoint(double value)
{
    return std::round(value);
}

} // namespace

QSizeF attachmentImageSize(std::optional<double> width, std::optional<double> height,
                           double maxSide)
{
    const double w = std::max(1.0, width.value_or(4));
    const double h = std::max(1.0, height.value_or(3));
    const double scale = std::min(maxSide / h, maxSide / w);
    return { std::max(72.0, roundedPoint(w * scale)), std::max(56.0, roundedPoint(h * scale)) };
}

QString formattedSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

namespace {

QString extensionOf(const QString &name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot <= 0 || dot == last.size() - 1)
        return {};
    return last.mid(dot + 1);
}

} // namespace

QString fileCardCaption(const QString &name, qint64 size)
{
    QStringList parts;
    const QString extension = extensionOf(name).toUpper();
    if (!extension.isEmpty())
        parts.append(extension);
    if (size >= 1)
        parts.append(formattedSize(size));
    return parts.join(u" \u00B7 "_s);
}

QString draftBadgeText(const QString &name)
{
    const QString extension = extensionOf(name).toUpper();
    return extension.isEmpty() ? u"FILE"_s : extension.left(4);
}

QString draftStatusText(const QString &state, const QString &failure, qint64 size)
{
    if (state == "preparing"_L1 || state == "uploading"_L1)
        return u"Uploading\u2026"_s;
    if (state == "failed"_L1)
        return failure + u" \u00B7 Retry"_s;
    return size >= 1 ? formattedSize(size) : QString();
}

QString draftAccessibilityText(bool photo, const QString &name, const QString &state,
                               const QString &failure)
{
    QString text = (photo ? u"Photo "_s : u"File "_s) + name;
    if (state == "preparing"_L1 || state == "uploading"_L1)
        text += u", uploading"_s;
    else if (state == "failed"_L1)
        text += u", "_s + failure + u". Click to try again."_s;
    return text;
}

} // namespace vesko::ActThreadScreen

namespace vesko {

using namespace Qt::StringLiterals;
namespace S = ActThreadScreen;

namespace {

ActMessageRole roleFromText(const QString &role)
{
    return role == "vesko"_L1 ? ActMessageRole::vesko : ActMessageRole::user;
}

QVariantMap actionMap(const S::MenuAction &action)
{
    return { { u"kind"_s, int(action.kind) },
             { u"title"_s, action.title },
             { u"symbol"_s, action.symbol },
             { u"danger"_s, action.danger },
             { u"separated"_s, action.separated } };
}

} // namespace

QVariantMap ActScreen::widths(double scrollWidth, bool compact)
{
    const S::Widths w = S::widths(scrollWidth, compact);
    return { { u"content"_s, w.content },
             { u"bubbleMax"_s, w.bubbleMax },
             { u"cardWidth"_s, w.cardWidth } };
}

QString ActScreen::listStateLine(bool loaded, bool loadFailed, bool empty, bool olderFailed,
                                 bool loadingOlder, bool hasMore)
{
    return S::listStateLine({ loaded, loadFailed, empty, olderFailed, loadingOlder, hasMore });
}

QVariantMap ActScreen::evaluateScroll(const QRectF &content, double viewportHeight, bool loaded,
                                      bool hasMore, bool loadingOlder)
{
    const S::ScrollEvaluation e
        = S::evaluateScroll({ content, viewportHeight, loaded, hasMore, loadingOlder });
    return { { u"headerCompact"_s, e.headerCompact },
             { u"atBottom"_s, e.atBottom },
             { u"loadOlder"_s, e.loadOlder } };
}

int ActScreen::routeKey(int key, int modifiers, const QVariantMap &state)
{
    S::KeyInput input;
    input.key = key;
    input.modifiers = Qt::KeyboardModifiers(modifiers);
    input.dictating = state.value(u"dictating"_s).toBool();
    input.menuOpen = state.value(u"menuOpen"_s).toBool();
    input.selecting = state.value(u"selecting"_s).toBool();
    input.composerFocused = state.value(u"composerFocused"_s).toBool();
    input.replying = state.value(u"replying"_s).toBool();
    input.composing = state.value(u"composing"_s).toBool();
    return int(S::routeKey(input));
}

QString ActScreen::newMessagesText(int count)
{
    return S::newMessagesText(count);
}

double ActScreen::typingDotLevel(double seconds, double phase)
{
    return S::typingDotLevel(seconds, phase);
}

double ActScreen::draftingWave(double seconds, int index)
{
    return S::draftingWave(seconds, index);
}

QString ActScreen::replyBarText(const QString &quote)
{
    return S::replyBarText(quote);
}

QString ActScreen::replyBarTitle(const QString &role)
{
    return S::replyBarTitle(roleFromText(role));
}

QString ActScreen::replyQuoteAccessibleName(const QString &role, const QString &text)
{
    return S::replyQuoteAccessibleName(roleFromText(role), text);
}

QVariantList ActScreen::menuActions(QObject *messages, const QString &messageId)
{
    QVariantList list;
    auto *model = qobject_cast<ActMessagesModel *>(messages);
    if (!model)
        return list;
    const int row = model->indexOf(messageId);
    if (row < 0)
        return list;
    for (const S::MenuAction &action : S::menuActions(model->messages()[row]))
        list.append(actionMap(action));
    return list;
}

double ActScreen::menuPanelHeight(const QVariantList &actions)
{
    QList<S::MenuAction> list;
    for (const QVariant &action : actions) {
        const QVariantMap map = action.toMap();
        list.append({ S::MenuActionKind(map.value(u"kind"_s).toInt()),
                      map.value(u"title"_s).toString(), map.value(u"symbol"_s).toString(),
                      map.value(u"danger"_s).toBool(), map.value(u"separated"_s).toBool() });
    }
    return S::menuPanelHeight(list);
}

QVariantMap ActScreen::menuLayout(const QRectF &bubble, const QPointF &click, const QString &role,
                                  bool canReact, double panelHeight, const QSizeF &overlay,
                                  const QPointF &origin)
{
    const S::MenuLayout layout = S::menuLayout(
        { bubble, click, roleFromText(role), canReact, panelHeight, overlay, origin });
    return { { u"bubble"_s, layout.bubble },
             { u"pill"_s, layout.pill },
             { u"menu"_s, layout.menu },
             { u"picker"_s, layout.picker } };
}

QSizeF ActScreen::attachmentImageSize(const QVariant &width, const QVariant &height, double maxSide)
{
    auto read = [](const QVariant &value) -> std::optional<double> {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!value.isValid() || value.isNull() || !ok)
            return std::nullopt;
        return number;
    };
    return S::attachmentImageSize(read(width), read(height), maxSide);
}

QString ActScreen::fileCardCaption(const QString &name, qint64 size)
{
    return S::fileCardCaption(name, size);
}

QString ActScreen::formattedSize(qint64 bytes)
{
    return S::formattedSize(bytes);
}

QString ActScreen::draftBadgeText(const QString &name)
{
    return S::draftBadgeText(name);
}

QString ActScreen::draftStatusText(const QString &state, const QString &failure, qint64 size)
{
    return S::draftStatusText(state, failure, size);
}

QString ActScreen::draftAccessibilityText(bool photo, const QString &name, const QString &state,
                                          const QString &failure)
{
    return S::draftAccessibilityText(photo, name, state, failure);
}

QUrl ActScreen::shareUrl()
{
    return S::shareUrl();
}

QUrl ActScreen::shareMailUrl(const QString &text)
{
    return S::shareMailUrl(text);
}

bool ActScreen::openLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http"_L1 && scheme != "https"_L1 && scheme != "mailto"_L1))
        return false;
    if (scheme != "mailto"_L1 && url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool ActScreen::copyText(const QString &text)
{
    return copyToClipboard(text);
}

QList<QUrl> ActScreen::fileUrls(const QList<QUrl> &urls)
{
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

QString ActScreen::dictationIssueText(int issue)
{
    return DictationController::issueText(DictationController::Issue(issue));
}

QString ActScreen::timeHeaderLabel(const QDateTime &date)
{
    return ConversationFormatting::relativeTimeLabel(date, QDateTime::currentDateTimeUtc(),
                                                     NoteContent::NoteCalendar::current());
}

QString ActScreen::firstName(const QString &displayName, const QString &email)
{
    return ConversationFormatting::firstName(
        displayName.isEmpty() ? std::nullopt : std::optional(displayName), email);
}

QVariantList ActScreen::attachedNotes(QObject *store, const QStringList &ids)
{
    QVariantList list;
    auto *workspace = qobject_cast<WorkspaceStore *>(store);
    if (!workspace)
        return list;
    for (const QString &id : ids) {
        const QList<Note> &notes = workspace->notes();
        const auto note = std::find_if(notes.cbegin(), notes.cend(),
                                       [&](const Note &candidate) { return candidate.id == id; });
        if (note != notes.cend())
            list.append(QVariantMap { { u"id"_s, note->id }, { u"title"_s, note->title } });
    }
    return list;
}

QStringList ActScreen::fileDialogFilters()
{
    return { u"Photos, PDFs and text ("_s + ActAttachmentFiles::chooserPatterns().join(u' ')
             + u')' };
}

} // namespace vesko
