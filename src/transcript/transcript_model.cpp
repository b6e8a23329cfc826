/*
 * Presents one note of the store as a list with a row per transcript turn, and ties it to the
 * note's player and the speaker editor. Store changes lead to reloadNote, which rebuilds the rows
 * and updates only what differs. Clock ticks reach the model through the follower, whose turn
 * changes move the highlight and may request a scroll. Editing is held as a turn index plus that
 * turn's speaker id and start, so that a reload can tell whether the index still means the same
 * turn. Rows and the note's transcript must keep the same length, since both are read by that
 * index.
 */
#include "transcript/transcript_model.h"

#include "model/note_content.h"
#include "platform/clock.h"
#include "service/workspace_api.h"
#include "store/note_audio_players.h"
#include "store/workspace_store.h"
#include "transcript/speaker_colors.h"

namespace vesko {

// Tries the turn's own end, then the next turn's start, then the note's duration, and never
// returns less than the start. A turn from 12 to 12 followed by one at 15 ends at 15; as the last
// turn of a 60 s note it ends at 60, and with a duration of 0 at 12. The index must be valid.
double turnEndSeconds(const QList<TranscriptSegment> &transcript, qsizetype index,
                      double noteDuration)
{
    const TranscriptSegment &segment = transcript.at(index);
    if (segment.end && *segment.end > segment.start)
        return *segment.end;
    if (index + 1 < transcript.size() && transcript.at(index + 1).start > segment.start)
        return transcript.at(index + 1).start;
    return std::max(noteDuration, segment.start);
}

TranscriptKeyAction transcriptKeyAction(int key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat,
                                        bool textInputHasFocus)
{
    // Other modifiers, such as the keypad flag, do not block the shortcut.
    constexpr Qt::KeyboardModifiers held
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key != Qt::Key_Space || (modifiers & held))
        return TranscriptKeyAction::passOn;
    if (textInputHasFocus)
        return TranscriptKeyAction::passOn;
    // Holding Space toggles once; the repeats are consumed so that they neither toggle again nor
    // reach another handler.
    if (isAutoRepeat)
        return TranscriptKeyAction::swallow;
    return TranscriptKeyAction::togglePlayback;
}

// --- Switch chips -----------------------------------------------------------------------------

int SwitchSpeakersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SwitchSpeakersModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case SpeakerIdRole:
        return row.speakerId;
    case LabelRole:
    case Qt::DisplayRole:
        return row.label;
    case ColorTokenRole:
        return row.colorToken;
    case ToolTipRole:
        return QString(QStringLiteral("Switch segment to ") + row.label);
    default:
        return {};
    }
}

QHash<int, QByteArray> SwitchSpeakersModel::roleNames() const
{
    // QML delegates bind to these names, so renaming one breaks them. The base class's default
    // names are not included.
    return {
        { SpeakerIdRole, "speakerId" },
        { LabelRole, "speakerName" },
        { ColorTokenRole, "colorToken" },
        { ToolTipRole, "helpText" },
    };
}

void SwitchSpeakersModel::setRows(QList<Row> rows)
{
    // refreshEditor calls this after each note reload, often with equal rows; returning early
    // spares the chips a reset that would rebuild them.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- Transcript -------------------------------------------------------------------------------

TranscriptModel::TranscriptModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(Clock::system())
    , m_otherSpeakers(new SwitchSpeakersModel(this))
{
    // Connected once for the model's lifetime. Changing the player only re-attaches the follower,
    // so this connection stays valid.
    connect(&m_follower, &TranscriptFollower::activeIndexChanged, this,
            &TranscriptModel::onActiveIndexChanged);
}

TranscriptModel::~TranscriptModel() = default;

int TranscriptModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TranscriptModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int i = index.row();
    const Row &row = m_rows.at(i);
    switch (role) {
    case TurnIndexRole:
        return i;
    case SpeakerIdRole:
        return row.speakerId;
    case LabelRole:
        return row.label;
    case ColorTokenRole:
        return row.colorToken;
    case TextRole:
    case Qt::DisplayRole:
        return row.text;
    case StartRole:
        return row.start;
    case EndSecondsRole:
        return row.endSeconds;
    case TimeRangeRole:
        return QString(NoteContent::formatDuration(row.start) + QStringLiteral(" - ")
                       + NoteContent::formatDuration(row.endSeconds));
    case JumpToolTipRole:
        return QString(QStringLiteral("Jump audio to ") + NoteContent::formatDuration(row.start));
    case PillAccessibleNameRole:
        return QString(QStringLiteral("Edit speaker ") + row.label);
    case IsActiveRole:
        // Computed on request rather than stored in the row, so a highlight change needs only a
        // dataChanged for the two rows concerned. The same holds for the editing flag.
        return activeIndex() == i;
    case IsEditingRole:
        return m_editingTurnIndex == i;
    default:
        return {};
    }
}

QHash<int, QByteArray> TranscriptModel::roleNames() const
{
    return {
        { TurnIndexRole, "turnIndex" },
        { SpeakerIdRole, "speakerId" },
        { LabelRole, "label" },
        { ColorTokenRole, "colorToken" },
        { TextRole, "text" },
        { StartRole, "start" },
        { EndSecondsRole, "endSeconds" },
        { TimeRangeRole, "timeRange" },
        { JumpToolTipRole, "jumpToolTip" },
        { PillAccessibleNameRole, "pillAccessibleName" },
        { IsActiveRole, "isActive" },
        { IsEditingRole, "isEditing" },
    };
}

void TranscriptModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    // The old store must stop triggering reloads before the new one is connected. Reloading at the
    // end allows the store and the note id to be set in either order.
    QObject::disconnect(m_notesConnection);
    m_store = store;
    if (store)
        m_notesConnection
            = connect(store, &WorkspaceStore::notesChanged, this, &TranscriptModel::reloadNote);
    Q_EMIT storeChanged();
    reloadNote();
}

void TranscriptModel::setNoteId(const QString &noteId)
{
    if (m_noteId == noteId)
        return;
    m_noteId = noteId;
    Q_EMIT noteIdChanged();
    reloadNote();
}

void TranscriptModel::setPlayer(NoteAudioPlayer *player)
{
    if (m_player == player)
        return;
    m_player = player;
    // Shares ownership when the player is managed by a shared pointer, so it outlives its other
    // owners while this model uses it. For a player not managed that way the lock gives null and
    // nothing is held.
    m_heldPlayer = player ? player->weak_from_this().lock() : nullptr;
    Q_EMIT playerChanged();
    // A view already on screen gets no second appearance, so the new player is set up and followed
    // here.
    if (m_isShown)
        appear();
}

void TranscriptModel::setClock(Clock *clock)
{
    // Null restores the system clock, so `now` can rely on a clock being set.
    m_clock = clock ? clock : Clock::system();
}

std::chrono::milliseconds TranscriptModel::now() const
{
    return m_clock->monotonic();
}

QList<TranscriptModel::Row> TranscriptModel::rowsFor(const Note &note) const
{
    QList<Row> rows;
    rows.reserve(note.transcript.size());
    for (qsizetype i = 0; i < note.transcript.size(); ++i) {
        const TranscriptSegment &segment = note.transcript.at(i);
        Row row;
        row.speakerId = segment.speakerId;
        // A turn whose speaker has no record shows the raw id.
        row.label = segment.speakerId;
        // The first record with the id wins, as in speakerColor, so the label and the colour come
        // from the same speaker.
        for (const Speaker &speaker : note.speakers) {
            if (speaker.id == segment.speakerId) {
                row.label = speaker.label;
                break;
            }
        }
        row.colorToken = colorTokenName(speakerColor(segment.speakerId, note));
        row.text = segment.text;
        row.start = segment.start;
        // Needs the whole transcript, because a turn without a usable end borrows the next one's
        // start.
        row.endSeconds = turnEndSeconds(note.transcript, i, note.durationSeconds);
        rows.append(std::move(row));
    }
    return rows;
}

void TranscriptModel::reloadNote()
{
    if (!m_store)
        return;
    const Note *found = nullptr;
    for (const Note &candidate : m_store->notes()) {
        if (candidate.id == m_noteId) {
            found = &candidate;
            break;
        }
    }
    // A note that left the store keeps showing as it was; its view goes with it.
    if (!found || *found == m_note)
        return;
    // Has to be compared before the note is overwritten on the next line.
    const bool transcriptChanged = found->transcript != m_note.transcript;
    m_note = *found;
    QList<Row> rows = rowsFor(m_note);
    // An equal count is handled row by row, which lets the view keep its delegates and scroll
    // position: renaming a speaker with 3 turns out of 40 touches 3 rows. A different count resets
    // the whole list, even if a single turn was added.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    } else {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = rows.at(i);
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed);
        }
    }
    // The editor stays open only while its index still names the same turn, judged by speaker id
    // and start. A changed text keeps it open; a changed speaker or a shifted start closes it. The
    // size test comes first, because the lookups after it need a valid index.
    if (m_editingTurnIndex
        && (*m_editingTurnIndex >= m_note.transcript.size()
            || m_note.transcript.at(*m_editingTurnIndex).speakerId != m_editingTurn.speakerId
            || m_note.transcript.at(*m_editingTurnIndex).start != m_editingTurn.start))
        setEditingTurnIndex(std::nullopt);
    // Labels and the speaker list may have changed while the index stayed the same, a case
    // setEditingTurnIndex does not announce. Hence the refresh and the signal are unconditional.
    refreshEditor();
    Q_EMIT editingChanged();
    Q_EMIT noteChanged();
    if (transcriptChanged) {
        // The highlight moves at once, without waiting for the next position.
        m_follower.timeline = TranscriptTimeline::fromSegments(m_note.transcript);
        // Uses the last received position, so the highlight is right even while playback is paused
        // and the clock sends nothing.
        m_follower.update(m_follower.time);
    }
}

void TranscriptModel::appear()
{
    m_isShown = true;
    attachFollower();
    if (!m_player)
        return;
    if (m_store) {
        // The api and the error handler are in place before prepare, so that a failure while
        // preparing can already be reported.
        m_player->api = m_store->api();
        // The callback belongs to the player and may run after the store is gone. The guarded
        // pointer turns that case into a no-op.
        m_player->onError = [store = QPointer<WorkspaceStore>(m_store)](std::exception_ptr error) {
            if (store)
                store->handleError(error, true);
        };
    }
    m_player->prepare(0);
}

void TranscriptModel::disappear()
{
    // The follower stays attached; the next appear replaces its subscription.
    m_isShown = false;
    if (m_player)
        m_player->pause();
}

void TranscriptModel::attachFollower()
{
    // The turn current when the view appears is no change to follow.
    m_attaching = true;
    // Attaching applies the current position synchronously and so can run onActiveIndexChanged
    // before it returns. The flag set around the call suppresses the scroll but not the highlight.
    m_follower.attach(m_player ? m_player->progress() : nullptr, m_note.transcript);
    m_attaching = false;
}

void TranscriptModel::emitRowChanged(std::optional<int> row, int role)
{
    // The range check matters after a reload with fewer turns: closing the editor then passes a
    // previous index that may no longer exist.
    if (!row || *row < 0 || *row >= m_rows.size())
        return;
    const QModelIndex changed = index(*row);
    Q_EMIT dataChanged(changed, changed, { role });
}

void TranscriptModel::onActiveIndexChanged()
{
    // The follower knows only the current turn, so the previous one is remembered here to clear
    // its highlight.
    const std::optional<int> previous = m_lastActive;
    const std::optional<int> current = m_follower.activeIndex();
    m_lastActive = current;
    emitRowChanged(previous, IsActiveRole);
    emitRowChanged(current, IsActiveRole);
    Q_EMIT activeIndexChanged();

    // The highlight has already moved by now; only the scroll depends on playback. Seeking while
    // paused therefore highlights a turn without moving the list.
    if (m_attaching || !current || !m_player || !m_player->isPlaying())
        return;
    const auto instant = now();
    if (instant < m_follower.follow.pausedUntil)
        return;
    // The window opens before the signal, because the scroll it causes may report movement at
    // once, and contentMoved would take that for the user's.
    m_follower.follow.autoScrollUntil = instant + kAutoScrollWindow;
    Q_EMIT scrollToTurn(*current);
}

void TranscriptModel::contentMoved(double minY)
{
    // A repeated report of the same position is no movement and must not pause automatic
    // scrolling.
    if (minY == m_lastMinY)
        return;
    m_lastMinY = minY;
    const bool scrolled = minY < 0;
    if (scrolled != m_isScrolled) {
        m_isScrolled = scrolled;
        Q_EMIT isScrolledChanged();
    }
    const auto instant = now();
    // Movement inside the automatic window is ignored. Outside it, each movement renews the pause,
    // which thus counts from the last movement and not the first.
    if (instant >= m_follower.follow.autoScrollUntil)
        m_follower.follow.pausedUntil = instant + kUserScrollPause;
}

void TranscriptModel::seekToTurn(int index)
{
    if (!m_player || index < 0 || index >= m_note.transcript.size())
        return;
    m_player->seek(m_note.transcript.at(index).start, true);
}

void TranscriptModel::setEditingTurnIndex(std::optional<int> index)
{
    if (m_editingTurnIndex == index)
        return;
    // Kept because two rows change when the editor moves from one turn to another: the old one
    // loses the flag and the new one gains it.
    const std::optional<int> previous = m_editingTurnIndex;
    m_editingTurnIndex = index;
    emitRowChanged(previous, IsEditingRole);
    emitRowChanged(index, IsEditingRole);
    refreshEditor();
    Q_EMIT editingChanged();
}

void TranscriptModel::editSpeaker(int index)
{
    if (index < 0 || index >= m_rows.size() || index >= m_note.transcript.size())
        return;
    // Stored before the index is set, since reloadNote compares against it whenever an index
    // exists.
    m_editingTurn = { m_note.transcript.at(index).speakerId, m_note.transcript.at(index).start };
    setEditingTurnIndex(index);
    setTempLabel(m_rows.at(index).label);
    // Each opening starts with this on, whatever the previous edit used.
    setApplyToAll(true);
}

void TranscriptModel::commitSpeakerEdit(const QString &label, bool applyToAll)
{
    if (!m_editingTurnIndex)
        return;
    // The recorded speaker id and start go along with the index, so the store receives which turn
    // was meant and not just its position. Without a store the editor simply closes.
    if (m_store)
        m_store->applySpeakerEdit(m_note.id, *m_editingTurnIndex, label, applyToAll, m_editingTurn);
    setEditingTurnIndex(std::nullopt);
}

void TranscriptModel::switchSpeaker(const QString &speakerId)
{
    // Passes the speaker's id in the place of a typed label, and for this turn alone.
    commitSpeakerEdit(speakerId, false);
}

void TranscriptModel::cancelSpeakerEdit()
{
    setEditingTurnIndex(std::nullopt);
}

void TranscriptModel::setTempLabel(const QString &label)
{
    if (m_tempLabel == label)
        return;
    m_tempLabel = label;
    Q_EMIT tempLabelChanged();
}

void TranscriptModel::setApplyToAll(bool applyToAll)
{
    if (m_applyToAll == applyToAll)
        return;
    m_applyToAll = applyToAll;
    Q_EMIT applyToAllChanged();
}

QString TranscriptModel::editorSpeakerName() const
{
    // Reads the row, so the name follows a reload without being copied into the editor. The other
    // editor texts build on the same lookup.
    return m_editingTurnIndex ? m_rows.at(*m_editingTurnIndex).label : QString();
}

QString TranscriptModel::editorCheckboxLabel() const
{
    return QStringLiteral("Rename all \u201C") + editorSpeakerName()
        + QStringLiteral("\u201D segments");
}

QString TranscriptModel::editorColorToken() const
{
    return m_editingTurnIndex ? m_rows.at(*m_editingTurnIndex).colorToken : QString();
}

void TranscriptModel::refreshEditor()
{
    // Stays empty when no turn is being edited, which clears the chips.
    QList<SwitchSpeakersModel::Row> rows;
    if (m_editingTurnIndex) {
        const QString &speakerId = m_note.transcript.at(*m_editingTurnIndex).speakerId;
        for (const Speaker &speaker : std::as_const(m_note.speakers)) {
            if (speaker.id == speakerId)
                continue;
            // Chips use the position's palette colour, so an owner's chip can differ in colour
            // from the owner's turns.
            rows.append({ speaker.id, speaker.label,
                          colorTokenName(speakerPaletteColor(speaker.id, m_note)) });
        }
    }
    m_otherSpeakers->setRows(std::move(rows));
}

bool TranscriptModel::handleKey(int key, int modifiers, bool isAutoRepeat, QObject *focusItem)
{
    // Matches by class name including subclasses, so Qt Quick Controls text fields and text areas
    // count as typing too. A null focus item does not.
    const bool typing = focusItem
        && (focusItem->inherits("QQuickTextInput") || focusItem->inherits("QQuickTextEdit"));
    switch (transcriptKeyAction(key, Qt::KeyboardModifiers(modifiers), isAutoRepeat, typing)) {
    case TranscriptKeyAction::passOn:
        return false;
    case TranscriptKeyAction::swallow:
        return true;
    case TranscriptKeyAction::togglePlayback:
        // The key is consumed even without a player, so Space does not fall through to another
        // handler.
        if (m_player)
            m_player->togglePlayback();
        return true;
    }
    return false;
}

} // namespace vesko
