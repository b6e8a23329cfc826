#pragma once

#include "connections/connectors_listing.h"
#include "connections/provider_mark.h"
#include "model/integration_records.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The cards and rows of the Connectors page as plain values: what each one shows and which of
// its controls are on, worked out from the connections and the page's state. The views only
// place them.
namespace vesko {

// What the page is doing, as the rows need to know it.
struct ConnectorsPageState
{
    std::optional<QString> busyId; // the row whose action runs
    std::optional<QString> confirmId; // the row whose disconnect waits for confirmation
    bool starting = false;
    std::optional<IntegrationProvider> connecting;
    std::optional<ToolProvider> connectingTool;
};

// One card of the Connected tab: a calendar account or a tool connection.
struct ConnectedCard
{
    enum class Button { none, reconnect, makeDefault };

    QString id;
    // False while the search hides it: a card stays made across keystrokes, so typing only
    // shows and hides cards instead of making them again.
    bool shown = true;
    bool isTool = false;
    QString title; // the e-mail, or the tool's workspace name
    QString statusText;
    bool statusWarning = false;
    QStringList tags;
    Button button = Button::none;
    QString buttonTitle;
    bool buttonBusy = false;
    bool buttonEnabled = false;
    QString reconnectProvider; // raw, for a reconnect button
    QString disconnectName;
    bool confirming = false;
    bool disconnectBusy = false;
    // Tool connections that are active show their settings.
    bool showsToolSettings = false;
    QUrl installLink; // empty: no link
    bool showsTargetPicker = false;
    QString provider; // raw; empty for a provider this version does not know
    QString category; // raw; empty when none
    QString access; // raw
    bool hasDefaultTarget = false;
    QString defaultTargetId;
    QString defaultTargetName;
    ProviderMarkInfo mark;

    friend bool operator==(const ConnectedCard &, const ConnectedCard &) = default;
};

inline const QString kInstallLinkTitle
    = QStringLiteral("Choose which repositories Vesko can file issues in");

ConnectedCard accountCard(const ConnectedAccount &account, bool usedForMeetings,
                          const ConnectorsPageState &state);
// `installLink` is the GitHub install page the page may open (already checked), if any.
ConnectedCard toolCard(const ToolConnection &tool, const QList<ToolConnection> &allTools,
                       const ToolProviders &toolProviders, const std::optional<QUrl> &installLink,
                       const ConnectorsPageState &state);

// One row of the Browse tab: a section title, a group heading, or a provider to connect.
struct BrowseRow
{
    enum class Kind { section, group, calendarProvider, toolProvider };

    QString id;
    Kind kind = Kind::section;
    QString title;
    QString description;
    bool isFirst = false; // a section title with no space above
    double topPadding = 0; // a group heading's space above
    QString provider; // raw
    QString buttonTitle;
    QString buttonIcon;
    bool buttonBusy = false;
    bool buttonEnabled = false;
    QString buttonAccessibleName;
    ProviderMarkInfo mark;

    friend bool operator==(const BrowseRow &, const BrowseRow &) = default;
};

QList<BrowseRow> browseRows(const ConnectorsListing &listing, const CalendarProviders &providers,
                            const ToolProviders &toolProviders,
                            const QList<ConnectedAccount> &accounts,
                            const QList<ToolConnection> &tools, const ConnectorsPageState &state);

// A list model whose rows carry ids: a new list updates the rows that keep their id in place,
// moves and inserts the others and removes the rest, so a view keeps each row's delegate (and
// the state in it) for as long as the row exists.
class IdListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    template<typename Row> void syncRows(QList<Row> &rows, const QList<Row> &next)
    {
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (i < rows.size() && rows.at(i).id == next.at(i).id) {
                if (!(rows.at(i) == next.at(i))) {
                    rows[i] = next.at(i);
                    Q_EMIT dataChanged(index(int(i)), index(int(i)));
                }
                continue;
            }
            qsizetype from = -1;
            for (qsizetype j = i + 1; j < rows.size(); ++j)
                if (rows.at(j).id == next.at(i).id) {
                    from = j;
                    break;
                }
            if (from < 0) {
                beginInsertRows({}, int(i), int(i));
                rows.insert(i, next.at(i));
                endInsertRows();
                continue;
            }
            beginMoveRows({}, int(from), int(from), {}, int(i));
            rows.move(from, i);
            endMoveRows();
            if (!(rows.at(i) == next.at(i))) {
                rows[i] = next.at(i);
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
        }
        if (rows.size() > next.size()) {
            beginRemoveRows({}, int(next.size()), int(rows.size() - 1));
            rows.resize(next.size());
            endRemoveRows();
        }
    }
};

class ConnectedCardsModel : public IdListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Connectors page makes its cards")

public:
    enum Role {
        CardIdRole = Qt::UserRole + 1,
        ShownRole,
        IsToolRole,
        TitleRole,
        StatusTextRole,
        StatusWarningRole,
        TagsRole,
        ButtonKindRole, // "none", "reconnect", "default"
        ButtonTitleRole,
        ButtonBusyRole,
        ButtonEnabledRole,
        ReconnectProviderRole,
        DisconnectNameRole,
        ConfirmingRole,
        DisconnectBusyRole,
        ShowsToolSettingsRole,
        InstallLinkRole,
        ShowsTargetPickerRole,
        ProviderRole,
        CategoryRole,
        AccessRole,
        HasDefaultTargetRole,
        DefaultTargetIdRole,
        DefaultTargetNameRole,
        MarkAssetRole,
        MarkLetterRole,
        MarkBadgeRole,
    };
    Q_ENUM(Role)

    using IdListModel::IdListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ConnectedCard> &cards() const { return m_cards; }
    void setCards(const QList<ConnectedCard> &cards) { syncRows(m_cards, cards); }

private:
    QList<ConnectedCard> m_cards;
};

class BrowseRowsModel : public IdListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Connectors page makes its rows")

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        KindRole, // "section", "group", "calendar", "tool"
        TitleRole,
        DescriptionRole,
        IsFirstRole,
        TopPaddingRole,
        ProviderRole,
        ButtonTitleRole,
        ButtonIconRole,
        ButtonBusyRole,
        ButtonEnabledRole,
        ButtonAccessibleNameRole,
        MarkAssetRole,
        MarkLetterRole,
        MarkBadgeRole,
    };
    Q_ENUM(Role)

    using IdListModel::IdListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<BrowseRow> &rows() const { return m_rows; }
    void setRows(const QList<BrowseRow> &rows) { syncRows(m_rows, rows); }

private:
    QList<BrowseRow> m_rows;
};

} // namespace vesko
