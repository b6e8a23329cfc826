#pragma once

#include "model/conversation_records.h"
#include "model/note_record.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vesko {

class Clock;
class WorkspaceStore;

// What the Ask tab's questions are about: a date range, chosen meetings and chosen participants,
// with the texts the filter chips and the chat's scope line show of them over the store's notes.
// Every text announces its change, whether a filter or the notes changed. Main thread only.
class AskScopeFilter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Ask tab model has its scope")
    // The notes the scope is taken over.
    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    // "last7", "last30", "last90" or "allTime"; other keys are ignored.
    Q_PROPERTY(QString dateRange READ dateRangeKey WRITE setDateRangeKey NOTIFY dateRangeChanged)
    // "Last 30 days" …, for display only.
    Q_PROPERTY(QString dateRangeLabel READ dateRangeLabel NOTIFY dateRangeChanged)
    // The date dropdown: the four ranges in order as [{key, label}].
    Q_PROPERTY(QVariantList dateRangeOptions READ dateRangeOptions CONSTANT)
    Q_PROPERTY(QStringList selectedMeetingIds READ selectedMeetingIds WRITE setSelectedMeetingIds
                   NOTIFY selectedMeetingIdsChanged)
    Q_PROPERTY(QStringList selectedParticipants READ selectedParticipants WRITE
                   setSelectedParticipants NOTIFY selectedParticipantsChanged)
    // The meetings dropdown: the notes in the date range as [{id, title}].
    Q_PROPERTY(QVariantList meetingsInRange READ meetingsInRange NOTIFY rangeChanged)
    // The meetings chip, over the notes in the date range.
    Q_PROPERTY(QString meetingChipLabel READ meetingChipLabel NOTIFY meetingChipChanged)
    Q_PROPERTY(QString meetingChipTooltip READ meetingChipTooltip NOTIFY meetingChipChanged)
    Q_PROPERTY(
        QString participantLabel READ participantFilterLabel NOTIFY selectedParticipantsChanged)
    Q_PROPERTY(
        QString participantTooltip READ participantFilterTooltip NOTIFY selectedParticipantsChanged)
    // The participants dropdown: "You", then the speakers of the notes in the date range.
    Q_PROPERTY(QStringList participantOptions READ participantOptionsInStore NOTIFY rangeChanged)
    // The chat header's line: "All Meetings (12) • Last 30 days" and its tooltip.
    Q_PROPERTY(QString scopeText READ scopeText NOTIFY scopeChanged)
    Q_PROPERTY(QString scopeTooltip READ scopeTooltip NOTIFY scopeChanged)

public:
    enum class DateRange { last7, last30, last90, allTime };
    static constexpr DateRange allDateRanges[]
        = { DateRange::last7, DateRange::last30, DateRange::last90, DateRange::allTime };

    static QString key(DateRange range);
    static std::optional<DateRange> dateRangeFromKey(QStringView key);
    // The text a range shows as.
    static QString label(DateRange range);
    // The service keeps a conversation's range as the text the user saw; conversations saved
    // so far hold it too, so it stays the form sent and read back.
    static QString serviceText(DateRange range) { return label(range); }
    static std::optional<DateRange> dateRangeFromServiceText(QStringView text);
    // The window in seconds; none for all time.
    static std::optional<qint64> windowSeconds(DateRange range);

    explicit AskScopeFilter(Clock *clock, QObject *parent = nullptr);
    ~AskScopeFilter() override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    DateRange dateRange() const { return m_dateRange; }
    QString dateRangeLabel() const { return label(m_dateRange); }
    static QVariantList dateRangeOptions();
    void setDateRange(DateRange range);
    QStringList selectedMeetingIds() const { return m_selectedMeetingIds; }
    void setSelectedMeetingIds(const QStringList &ids);
    QStringList selectedParticipants() const { return m_selectedParticipants; }
    void setSelectedParticipants(const QStringList &names);
    Q_INVOKABLE void toggleMeeting(const QString &id);
    Q_INVOKABLE void toggleParticipant(const QString &name);
    // The scope a saved conversation was asked with; what is missing or unknown is the default.
    void restore(const ConversationScope &scope);
    // The scope as a question sends it: all three members, even empty lists.
    ConversationScope currentScope() const;

    // --- Over given notes --------------------------------------------------------------------
    QList<Note> notesInDateRange(const QList<Note> &notes, const QDateTime &now) const;
    QList<Note> scopedNotes(const QList<Note> &notes) const;
    QStringList participantOptions(const QList<Note> &notes) const;
    QString meetingFilterLabel(const QList<Note> &notes) const;
    QString participantFilterLabel() const;
    QString meetingFilterTooltip(const QList<Note> &notes) const;
    QString participantFilterTooltip() const;

    // --- Over the store's notes --------------------------------------------------------------
    QVariantList meetingsInRange() const;
    QString meetingChipLabel() const;
    QString meetingChipTooltip() const;
    QStringList participantOptionsInStore() const;
    QString scopeText() const;
    QString scopeTooltip() const;

Q_SIGNALS:
    void storeChanged();
    void dateRangeChanged();
    void selectedMeetingIdsChanged();
    void selectedParticipantsChanged();
    // The notes in the date range may differ (the notes or the range changed).
    void rangeChanged();
    void meetingChipChanged();
    void scopeChanged();

private:
    QList<Note> storeNotes() const;
    QList<Note> storeNotesInRange() const;
    std::optional<QDateTime> createdAt(const Note &note) const;
    bool isInDateRange(const Note &note, qint64 nowMs) const;
    const QString &normalisedLabel(const QString &label) const;
    QString dateRangeKey() const { return key(m_dateRange); }
    void setDateRangeKey(const QString &key);

    Clock *m_clock;
    QPointer<WorkspaceStore> m_store;
    DateRange m_dateRange = DateRange::last30;
    QStringList m_selectedMeetingIds;
    QStringList m_selectedParticipants;
    // Creation instants by creation text: a filter pass reads every note's date, and reading a
    // date costs more than the rest of the pass.
    mutable QHash<QString, std::optional<qint64>> m_instants;
    // Speaker labels trimmed and lower-cased, for the same reason.
    mutable QHash<QString, QString> m_labels;
};

} // namespace vesko
