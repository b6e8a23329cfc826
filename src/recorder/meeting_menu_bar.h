#pragma once

#include "recording/meeting_coordinator.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vesko {

class AuthenticationStore;
class UserDefaults;

// The tray's menu as rows, rebuilt from the coordinator, its recorder and the detection setting
// on every change; the tray (or a test) reads the rows and sends clicks back through trigger().
class MeetingMenuBarMenu : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tray")
    Q_PROPERTY(QString iconName READ iconName NOTIFY labelChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY labelChanged)
public:
    enum class EntryKind { Button, Separator, Toggle };
    Q_ENUM(EntryKind)
    enum class EntryAction {
        none,
        openApp,
        stopRecording,
        showControls,
        startRecording,
        detectMeetings,
        quit
    };
    Q_ENUM(EntryAction)
    enum Role {
        KindRole = Qt::UserRole + 1,
        TitleRole,
        EnabledRole,
        CheckedRole,
        ActionRole,
        ShortcutRole
    };

    struct Entry
    {
        EntryKind kind = EntryKind::Button;
        QString title;
        bool enabled = true;
        bool checked = false;
        EntryAction action = EntryAction::none;
        QString shortcut;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    MeetingMenuBarMenu(MeetingCoordinator *meetings, UserDefaults *defaults,
                       QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Entry> &entries() const { return m_entries; }
    QString iconName() const;
    QString accessibleLabel() const;

    // Re-derives the rows (the elapsed time in the stop entry is read here, when the menu opens).
    Q_INVOKABLE void rebuild();
    Q_INVOKABLE void trigger(int row);
    void trigger(EntryAction action);

    // Ends the application; the tray sets it, tests count it.
    std::function<void()> terminate;

Q_SIGNALS:
    void labelChanged();
    void rebuilt();

private:
    QList<Entry> makeEntries() const;
    bool detectMeetings() const;

    QPointer<MeetingCoordinator> m_meetings;
    UserDefaults *m_defaults;
    QList<Entry> m_entries;
};

// The duties the tray label carries at launch, tray or not: the way to open the main window, the
// coordinator's activation, the first-launch login item, and the signed-in user kept in step
// with the authentication store.
class MeetingMenuBarLabel : public QObject
{
    Q_OBJECT
public:
    MeetingMenuBarLabel(MeetingCoordinator *meetings, AuthenticationStore *authentication,
                        UserDefaults *defaults, std::function<void()> openWindow,
                        QObject *parent = nullptr);

    // What the label does when it comes on screen.
    void appear();

private:
    void followSignedInUser();

    QPointer<MeetingCoordinator> m_meetings;
    QPointer<AuthenticationStore> m_authentication;
    UserDefaults *m_defaults;
    std::function<void()> m_openWindow;
    std::optional<std::optional<QString>> m_key;
};

} // namespace vesko
