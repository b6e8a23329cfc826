#pragma once

#include "model/note_record.h"
#include "store/note_audio_players.h"
#include "store/workspace_store.h"
#include "transcript/transcript_follower.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace vesko {

class Clock;

// The second a turn ends at, as its time chip shows it: its own end when that lies after its
// start, else the next turn's start when that does, else the note's length (or the turn's start
// when the note is shorter).
double turnEndSeconds(const QList<TranscriptSegment> &transcript, qsizetype index,
                      double noteDuration);

// What the transcript does with a key press while it is shown: the space bar alone toggles
// playback, once per press (repeats are swallowed); with a modifier, or typed into a text
// field, it goes on as it came.
enum class TranscriptKeyAction { passOn, swallow, togglePlayback };
TranscriptKeyAction transcriptKeyAction(int key, Qt::KeyboardModifiers modifiers, bool isAutoRepeat,
                                        bool textInputHasFocus);

// The note's other speakers, offered by the speaker edit card as chips.
class SwitchSpeakersModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the transcript model")
public:
    enum Role { SpeakerIdRole = Qt::UserRole + 1, LabelRole, ColorTokenRole, ToolTipRole };
    Q_ENUM(Role)

    struct Row
    {
        QString speakerId;
        QString label;
        QString colorToken;

        friend bool operator==(const Row &, const Row &) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

// The transcript of one note as the transcript view shows it: one row per transcript segment
// (turns are never merged), the turn under the playback position, the speaker editor of at most
// one turn, and the following of playback. The view is made for one note; the note itself is
// read from the store by its id, so edits coming back from the store redraw the rows they touch.
class TranscriptModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString noteId READ noteId WRITE setNoteId NOTIFY noteIdChanged)
    Q_PROPERTY(vesko::NoteAudioPlayer *player READ player WRITE setPlayer NOTIFY playerChanged)

    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY noteChanged)
    Q_PROPERTY(QString noteTitle READ noteTitle NOTIFY noteChanged)
    Q_PROPERTY(QList<double> waveform READ waveform NOTIFY noteChanged)
    // -1 while no turn is current.
    Q_PROPERTY(int activeIndex READ activeIndexValue NOTIFY activeIndexChanged)
    Q_PROPERTY(bool isScrolled READ isScrolled NOTIFY isScrolledChanged)
    // -1 while no speaker is being edited.
    Q_PROPERTY(int editingTurnIndex READ editingTurnIndexValue NOTIFY editingChanged)
    Q_PROPERTY(QString tempLabel READ tempLabel WRITE setTempLabel NOTIFY tempLabelChanged)
    Q_PROPERTY(bool applyToAll READ applyToAll WRITE setApplyToAll NOTIFY applyToAllChanged)
    Q_PROPERTY(QString editorSpeakerName READ editorSpeakerName NOTIFY editingChanged)
    Q_PROPERTY(QString editorCheckboxLabel READ editorCheckboxLabel NOTIFY editingChanged)
    Q_PROPERTY(QString editorColorToken READ editorColorToken NOTIFY editingChanged)
    Q_PROPERTY(vesko::SwitchSpeakersModel *otherSpeakers READ otherSpeakers CONSTANT)

public:
    enum Role {
        TurnIndexRole = Qt::UserRole + 1,
        SpeakerIdRole,
        LabelRole,
        ColorTokenRole,
        TextRole,
        StartRole,
        EndSecondsRole,
        TimeRangeRole,
        JumpToolTipRole,
        PillAccessibleNameRole,
        IsActiveRole,
        IsEditingRole,
    };
    Q_ENUM(Role)

    // The pause of automatic following after the user scrolled, and the window after an
    // automatic scroll in which movement is that scroll's own.
    static constexpr std::chrono::milliseconds kUserScrollPause { 5000 };
    static constexpr std::chrono::milliseconds kAutoScrollWindow { 1000 };

    explicit TranscriptModel(QObject *parent = nullptr);
    ~TranscriptModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    const QString &noteId() const { return m_noteId; }
    void setNoteId(const QString &noteId);
    NoteAudioPlayer *player() const { return m_player; }
    void setPlayer(NoteAudioPlayer *player);
    // Tests run the scroll timing on a manual clock.
    void setClock(Clock *clock);

    const Note &note() const { return m_note; }
    bool isEmpty() const { return m_note.transcript.isEmpty(); }
    QString noteTitle() const { return m_note.title; }
    QList<double> waveform() const { return m_note.waveform; }
    const std::optional<int> &activeIndex() const { return m_follower.activeIndex(); }
    int activeIndexValue() const { return activeIndex().value_or(-1); }
    bool isScrolled() const { return m_isScrolled; }
    const std::optional<int> &editingTurnIndex() const { return m_editingTurnIndex; }
    int editingTurnIndexValue() const { return m_editingTurnIndex.value_or(-1); }
    const QString &tempLabel() const { return m_tempLabel; }
    void setTempLabel(const QString &label);
    bool applyToAll() const { return m_applyToAll; }
    void setApplyToAll(bool applyToAll);
    QString editorSpeakerName() const;
    QString editorCheckboxLabel() const;
    QString editorColorToken() const;
    SwitchSpeakersModel *otherSpeakers() const { return m_otherSpeakers; }
    TranscriptFollower &follower() { return m_follower; }

    // The view came on screen: follow the player, hand it the store's client and error hook,
    // and prepare it. It went: pause.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    // A click on a turn (or its time chip): play from its start.
    Q_INVOKABLE void seekToTurn(int index);
    // A click on a turn's speaker pill: the editor opens there, with the current name and
    // apply-to-all on. Another turn's editor closes unsaved.
    Q_INVOKABLE void editSpeaker(int index);
    // The editor's outcome: to the store with the turn it opened on (refused when the turn
    // changed meanwhile), and the editor closes whatever the store did.
    Q_INVOKABLE void commitSpeakerEdit(const QString &label, bool applyToAll);
    // A speaker chip: this turn alone moves to that speaker.
    Q_INVOKABLE void switchSpeaker(const QString &speakerId);
    Q_INVOKABLE void cancelSpeakerEdit();
    // The content's top edge in the list (0 at rest, negative once scrolled down).
    Q_INVOKABLE void contentMoved(double minY);
    // A key press anywhere in the window; true when it was taken.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool isAutoRepeat, QObject *focusItem);

Q_SIGNALS:
    void storeChanged();
    void noteIdChanged();
    void playerChanged();
    void noteChanged();
    void activeIndexChanged();
    void isScrolledChanged();
    void editingChanged();
    void tempLabelChanged();
    void applyToAllChanged();
    // Playback moved on to this turn: bring it to the middle of the list.
    void scrollToTurn(int index);

private:
    struct Row
    {
        QString speakerId;
        QString label;
        QString colorToken;
        QString text;
        double start = 0;
        double endSeconds = 0;

        friend bool operator==(const Row &, const Row &) = default;
    };

    void reloadNote();
    QList<Row> rowsFor(const Note &note) const;
    void attachFollower();
    void onActiveIndexChanged();
    void setEditingTurnIndex(std::optional<int> index);
    void refreshEditor();
    void emitRowChanged(std::optional<int> row, int role);
    std::chrono::milliseconds now() const;

    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_notesConnection;
    QString m_noteId;
    QPointer<NoteAudioPlayer> m_player;
    // Keeps a player the store's registry dropped working while the view shows it.
    std::shared_ptr<NoteAudioPlayer> m_heldPlayer;
    Clock *m_clock;
    Note m_note;
    QList<Row> m_rows;
    TranscriptFollower m_follower;
    std::optional<int> m_lastActive;
    bool m_attaching = false;
    bool m_isShown = false;
    bool m_isScrolled = false;
    double m_lastMinY = 0;
    std::optional<int> m_editingTurnIndex;
    // The turn as the editor opened on it: a transcript that changes under the editor (a sync)
    // closes it when that index now holds another turn.
    WorkspaceStore::SpeakerEditTurn m_editingTurn;
    QString m_tempLabel;
    bool m_applyToAll = true;
    SwitchSpeakersModel *m_otherSpeakers;
};

} // namespace vesko
