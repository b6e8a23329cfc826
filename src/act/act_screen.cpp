#include "act/act_screen.h"

#include "act/act_attachment_files.h"
#include "act/act_attachment_text.h"
#include "act/act_message_menu_layout.h"
#include "act/act_message_rows.h"
#include "act/act_message_text.h"
#include "act/act_messages_model.h"
#include "act/act_thread_view_rules.h"
#include "design/clipboard.h"
#include "dictation/dictation_controller.h"
#include "model/conversation_formatting.h"
#include "model/note_content.h"
#include "store/workspace_store.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrlQuery>

#include <algorithm>

namespace vesko {

using namespace Qt::StringLiterals;
namespace L = ActMessageMenuLayout;

namespace {

ActMessageRole roleFromText(const QString &role)
{
    return role == "vesko"_L1 ? ActMessageRole::vesko : ActMessageRole::user;
}

QVariantMap actionMap(const L::MenuAction &action)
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
    const ActThreadViewRules::Widths w = ActThreadViewRules::widths(scrollWidth, compact);
    return { { u"content"_s, w.content },
             { u"bubbleMax"_s, w.bubbleMax },
             { u"cardWidth"_s, w.cardWidth } };
}

QString ActScreen::listStateLine(bool loaded, bool loadFailed, bool empty, bool olderFailed,
                                 bool loadingOlder, bool hasMore)
{
    return ActThreadViewRules::listStateLine(
        { loaded, loadFailed, empty, olderFailed, loadingOlder, hasMore });
}

double ActScreen::bottomSlack() const
{
    return ActThreadViewRules::bottomSlack;
}

QVariantMap ActScreen::evaluateScroll(const QRectF &content, double viewportHeight, bool loaded,
                                      bool hasMore, bool loadingOlder)
{
    const ActThreadViewRules::ScrollEvaluation e = ActThreadViewRules::evaluateScroll(
        { content, viewportHeight, loaded, hasMore, loadingOlder });
    return { { u"headerCompact"_s, e.headerCompact },
             { u"atBottom"_s, e.atBottom },
             { u"loadOlder"_s, e.loadOlder } };
}

ActScreen::KeyAction ActScreen::routeKey(int key, int modifiers, const QVariantMap &state)
{
    ActThreadViewRules::KeyInput input;
    input.key = key;
    input.modifiers = Qt::KeyboardModifiers(modifiers);
    input.dictating = state.value(u"dictating"_s).toBool();
    input.menuOpen = state.value(u"menuOpen"_s).toBool();
    input.selecting = state.value(u"selecting"_s).toBool();
    input.composerFocused = state.value(u"composerFocused"_s).toBool();
    input.replying = state.value(u"replying"_s).toBool();
    input.composing = state.value(u"composing"_s).toBool();
    return ActThreadViewRules::routeKey(input);
}

QString ActScreen::newMessagesText(int count)
{
    return ActMessageRows::newMessagesText(count);
}

double ActScreen::typingDotLevel(double seconds, double phase)
{
    return ActMessageRows::typingDotLevel(seconds, phase);
}

double ActScreen::draftingWave(double seconds, int index)
{
    return ActMessageRows::draftingWave(seconds, index);
}

QString ActScreen::replyBarText(const QString &quote)
{
    return ActMessageText::replyBarText(quote);
}

QString ActScreen::replyBarTitle(const QString &role)
{
    return ActMessageText::replyBarTitle(roleFromText(role));
}

QString ActScreen::replyQuoteAccessibleName(const QString &role, const QString &text)
{
    return ActMessageText::replyQuoteAccessibleName(roleFromText(role), text);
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
    for (const L::MenuAction &action : L::menuActions(model->messages()[row]))
        list.append(actionMap(action));
    return list;
}

double ActScreen::menuPanelHeight(const QVariantList &actions)
{
    const auto separated
        = std::count_if(actions.cbegin(), actions.cend(), [](const QVariant &action) {
              return action.toMap().value(u"separated"_s).toBool();
          });
    return L::menuPanelHeight(actions.size(), separated);
}

QVariantMap ActScreen::menuLayout(const QRectF &bubble, const QPointF &click, const QString &role,
                                  bool canReact, double panelHeight, const QSizeF &overlay,
                                  const QPointF &origin)
{
    const L::MenuLayout layout = L::menuLayout(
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
    return ActAttachmentText::attachmentImageSize(read(width), read(height), maxSide);
}

QString ActScreen::fileCardCaption(const QString &name, qint64 size)
{
    return ActAttachmentText::fileCardCaption(name, size);
}

QString ActScreen::formattedSize(qint64 bytes)
{
    return ActAttachmentText::formattedSize(bytes);
}

QString ActScreen::draftBadgeText(const QString &name)
{
    return ActAttachmentText::draftBadgeText(name);
}

QString ActScreen::draftStatusText(const QString &state, const QString &failure, qint64 size)
{
    return ActAttachmentText::draftStatusText(state, failure, size);
}

QString ActScreen::draftAccessibilityText(bool photo, const QString &name, const QString &state,
                                          const QString &failure)
{
    return ActAttachmentText::draftAccessibilityText(photo, name, state, failure);
}

QUrl ActScreen::shareUrl()
{
    return ActMessageText::shareUrl();
}

QUrl ActScreen::shareMailUrl(const QString &text)
{
    return ActMessageText::shareMailUrl(text);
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
