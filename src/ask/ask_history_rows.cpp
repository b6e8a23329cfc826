#include "ask/ask_history_rows.h"

#include "ask/ask_screen_text.h"
#include "model/conversation_formatting.h"
#include "model/note_content.h"

namespace vesko {

AskHistoryRows::AskHistoryRows(QObject *parent)
    : QAbstractListModel(parent)
    , m_now([] { return QDateTime::currentDateTime(); })
{
}

void AskHistoryRows::setHistory(AskHistoryModel *history)
{
    if (m_history == history)
        return;
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    if (m_history) {
        connect(m_history, &AskHistoryModel::itemsChanged, this, &AskHistoryRows::rebuild);
        connect(m_history, &AskHistoryModel::queryChanged, this, &AskHistoryRows::rebuild);
        connect(m_history, &AskHistoryModel::isLoadingChanged, this,
                &AskHistoryRows::statusChanged);
        connect(m_history, &AskHistoryModel::errorChanged, this, &AskHistoryRows::statusChanged);
    }
    Q_EMIT historyChanged();
    rebuild();
}

void AskHistoryRows::setNow(Now now)
{
    m_now = std::move(now);
    rebuild();
}

void AskHistoryRows::rebuild()
{
    QList<Row> rows;
    const QDateTime now = m_now();
    const auto calendar = ConversationFormatting::NoteCalendar::current();
    if (m_history) {
        for (const auto &section : m_history->sections(now, calendar)) {
            rows.append(Row {
                true, section.id(), ConversationFormatting::rawValue(section.group), {}, {} });
            for (const ConversationSummary &item : section.items)
                rows.append(
                    Row { false, item.id, ConversationFormatting::displayTitle(item.title),
                          ConversationFormatting::historyDateLabel(
                              NoteContent::parseNoteDate(item.lastMessageAt), now, calendar),
                          ConversationFormatting::plainText(item.preview) });
        }
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_hasMatches = !m_rows.isEmpty();
    endResetModel();
    Q_EMIT statusChanged();
}

static AskScreenText::HistoryStatus statusOf(const AskHistoryModel *history, bool hasMatches)
{
    if (!history)
        return AskScreenText::HistoryStatus::none;
    return AskScreenText::historyStatus(history->isLoading(), history->error().has_value(),
                                        history->count() > 0, hasMatches);
}

QString AskHistoryRows::statusName() const
{
    switch (statusOf(m_history, m_hasMatches)) {
    case AskScreenText::HistoryStatus::loading:
        return QStringLiteral("loading");
    case AskScreenText::HistoryStatus::empty:
        return QStringLiteral("empty");
    case AskScreenText::HistoryStatus::noMatch:
        return QStringLiteral("noMatch");
    case AskScreenText::HistoryStatus::none:
        break;
    }
    return QStringLiteral("none");
}

QString AskHistoryRows::statusText() const
{
    return AskScreenText::historyStatusText(statusOf(m_history, m_hasMatches),
                                            m_history ? m_history->query() : QString());
}

int AskHistoryRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AskHistoryRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return row.isSection ? QStringLiteral("section") : QStringLiteral("row");
    case RowIdRole:
        return row.id;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case TimeLabelRole:
        return row.timeLabel;
    case PreviewRole:
        return row.preview;
    default:
        return {};
    }
}

QHash<int, QByteArray> AskHistoryRows::roleNames() const
{
    return { { KindRole, "kind" },
             { RowIdRole, "rowId" },
             { TitleRole, "title" },
             { TimeLabelRole, "timeLabel" },
             { PreviewRole, "preview" } };
}

} // namespace vesko
