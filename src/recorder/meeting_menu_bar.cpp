/*
 * Builds the tray menu as a flat list of rows and carries out the duties due at launch. The rows
 * are derived afresh from the recorder's phase, the hidden state of the widget and the detection
 * setting, and the model is reset only when they differ from the ones held. A click comes back as
 * a row or an action and is passed to the coordinator, the settings or the terminate callback.
 * Apart from the menu, the label object hands the coordinator its window opener, activates it and
 * then tells it whenever the signed-in user changes.
 */
#include "recorder/meeting_menu_bar.h"

#include "platform/login_item.h"
#include "platform/user_defaults.h"
#include "recorder/recorder_rules.h"
#include "signin/authentication_store.h"

namespace vesko {

namespace {

const QString kDetectionKey = QStringLiteral("meetingDetection.enabled");

} // namespace

MeetingMenuBarMenu::MeetingMenuBarMenu(MeetingCoordinator *meetings, UserDefaults *defaults,
                                       QObject *parent)
    : QAbstractListModel(parent)
    , m_meetings(meetings)
    , m_defaults(defaults)
{
    MeetingRecorder *recorder = meetings->recorder();
    connect(recorder, &MeetingRecorder::phaseChanged, this, [this] {
        Q_EMIT labelChanged();
        rebuild();
    });
    connect(meetings, &MeetingCoordinator::isWidgetHiddenChanged, this,
            &MeetingMenuBarMenu::rebuild);
    // Of the settings, only the detection key touches the rows. This is also how a click on the
    // toggle shows: trigger() writes the setting, and the check mark follows from the signal.
    connect(defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == kDetectionKey)
            rebuild();
    });
    m_entries = makeEntries();
}

int MeetingMenuBarMenu::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant MeetingMenuBarMenu::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that are invalid, out of range or of another model, so the row can be used
    // below without a bounds check.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries[index.row()];
    switch (role) {
    case KindRole:
        return QVariant::fromValue(entry.kind);
    case Qt::DisplayRole:
    case TitleRole:
        return entry.title;
    case EnabledRole:
        return entry.enabled;
    case CheckedRole:
        return entry.checked;
    case ActionRole:
        return QVariant::fromValue(entry.action);
    case ShortcutRole:
        return entry.shortcut;
    default:
        return {};
    }
}

QHash<int, QByteArray> MeetingMenuBarMenu::roleNames() const
{
    return { { KindRole, "kind" },       { TitleRole, "title" },   { EnabledRole, "enabled" },
             { CheckedRole, "checked" }, { ActionRole, "action" }, { ShortcutRole, "shortcut" } };
}

QString MeetingMenuBarMenu::iconName() const
{
    return menuBarIconName(m_meetings ? m_meetings->recorder()->phase()
                                      : MeetingRecorder::Phase::Idle);
}

QString MeetingMenuBarMenu::accessibleLabel() const
{
    return menuBarAccessibleLabel(m_meetings ? m_meetings->recorder()->phase()
                                             : MeetingRecorder::Phase::Idle);
}

bool MeetingMenuBarMenu::detectMeetings() const
{
    return m_defaults->boolValue(kDetectionKey, true);
}

QList<MeetingMenuBarMenu::Entry> MeetingMenuBarMenu::makeEntries() const
{
    QList<Entry> entries;
    entries.append(
        { EntryKind::Button, QStringLiteral("Open Vesko"), true, false, EntryAction::openApp, {} });
    entries.append({ EntryKind::Separator, {}, true, false, EntryAction::none, {} });
    const MeetingRecorder *recorder = m_meetings ? m_meetings->recorder() : nullptr;
    const auto phase = recorder ? recorder->phase() : MeetingRecorder::Phase::Idle;
    // This phase is possible only with a live coordinator, since its absence reads as Idle above;
    // the dereferences in this branch rely on that.
    if (phase == MeetingRecorder::Phase::Recording) {
        entries.append({ EntryKind::Button,
                         stopRecordingTitle(recorder->elapsed()),
                         true,
                         false,
                         EntryAction::stopRecording,
                         {} });
        if (m_meetings->isWidgetHidden())
            entries.append({ EntryKind::Button,
                             QStringLiteral("Show Recording Controls"),
                             true,
                             false,
                             EntryAction::showControls,
                             {} });
    } else {
        // Idle gives an enabled row; a phase that is neither Idle nor Recording keeps the row but
        // disables it.
        entries.append({ EntryKind::Button,
                         QStringLiteral("Start Recording"),
                         phase == MeetingRecorder::Phase::Idle,
                         false,
                         EntryAction::startRecording,
                         {} });
    }
    entries.append({ EntryKind::Toggle,
                     QStringLiteral("Detect Meetings"),
                     true,
                     detectMeetings(),
                     EntryAction::detectMeetings,
                     {} });
    entries.append({ EntryKind::Separator, {}, true, false, EntryAction::none, {} });
    entries.append({ EntryKind::Button, QStringLiteral("Quit Vesko"), true, false,
                     EntryAction::quit, QStringLiteral("Ctrl+Q") });
    return entries;
}

void MeetingMenuBarMenu::rebuild()
{
    QList<Entry> entries = makeEntries();
    // Entries are compared field by field, and equal lists cause no reset and no rebuilt signal.
    // During a recording the stop title is made from the elapsed time, so that alone can make them
    // differ.
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
    Q_EMIT rebuilt();
}

void MeetingMenuBarMenu::trigger(int row)
{
    // Separators count as enabled and pass this test, but their action is none and does nothing.
    if (row < 0 || row >= m_entries.size() || !m_entries[row].enabled)
        return;
    // Passed by value, because the action can lead to rebuild(), which replaces the entry it came
    // from.
    trigger(m_entries[row].action);
}

void MeetingMenuBarMenu::trigger(EntryAction action)
{
    if (!m_meetings)
        return;
    switch (action) {
    case EntryAction::openApp:
        m_meetings->perform(MeetingCoordinator::CardAction::openApp);
        break;
    case EntryAction::stopRecording:
        m_meetings->perform(MeetingCoordinator::CardAction::stop);
        break;
    case EntryAction::showControls:
        m_meetings->perform(MeetingCoordinator::CardAction::show);
        break;
    case EntryAction::startRecording:
        // Checked again because this overload can be called directly, without the enabled test of
        // the row.
        if (m_meetings->recorder()->phase() == MeetingRecorder::Phase::Idle)
            m_meetings->startRecordingForCurrentMeeting();
        break;
    case EntryAction::detectMeetings:
        m_defaults->setValue(kDetectionKey, !detectMeetings());
        break;
    case EntryAction::quit:
        // Calling an empty std::function throws, so an unset one is skipped.
        if (terminate)
            terminate();
        break;
    case EntryAction::none:
        break;
    }
}

MeetingMenuBarLabel::MeetingMenuBarLabel(MeetingCoordinator *meetings,
                                         AuthenticationStore *authentication,
                                         UserDefaults *defaults, std::function<void()> openWindow,
                                         QObject *parent)
    : QObject(parent)
    , m_meetings(meetings)
    , m_authentication(authentication)
    , m_defaults(defaults)
    , m_openWindow(std::move(openWindow))
{
    if (authentication)
        connect(authentication, &AuthenticationStore::phaseChanged, this,
                &MeetingMenuBarLabel::followSignedInUser);
}

void MeetingMenuBarLabel::appear()
{
    if (!m_meetings)
        return;
    // Set before activate(), so that the coordinator already has its way to open the window by
    // then.
    m_meetings->openMainWindow = m_openWindow;
    m_meetings->activate();
    registerLoginItemOnFirstLaunch(*m_defaults);
    followSignedInUser();
}

void MeetingMenuBarLabel::followSignedInUser()
{
    if (!m_meetings)
        return;
    // Stays empty unless the store is in its signed-in phase. Signed in without a user record
    // gives a null string, which still counts as present and so differs from nobody.
    std::optional<QString> userId;
    if (m_authentication
        && m_authentication->phase().kind == AuthenticationStore::Phase::Kind::signedIn)
        userId = m_authentication->phase().user ? m_authentication->phase().user->id : QString();
    // Keyed by the user: a phase change that keeps the same user (or none) runs nothing.
    if (m_key && *m_key == userId)
        return;
    // Stored before the calls below, so a phase change they raise for the same user ends at the
    // check above. The outer optional is empty until the first run, so even the absence of a user
    // is passed on once. The id goes first, so that activate() and refreshCard() run with the new
    // user in place.
    m_key = userId;
    m_meetings->setSignedInUserId(userId);
    m_meetings->activate();
    m_meetings->refreshCard();
}

} // namespace vesko
