#pragma once

#include "store/workspace_store.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class WebAuthSheet;

// What Escape does to one overlay: close it, take the key and leave it standing (a deletion that
// runs), or let the key pass on to the overlay below.
enum class OverlayEscape { Closes, Swallows, Passes };

// The store's "Settings" sequence, as the account popup starts it: the settings open on their
// account page and reload the account's settings, even when they were loaded before.
void openAccountSettings(WorkspaceStore &store);

// The open overlays of the window, bottom to top, derived from the workspace store's flags and
// the window's own (About, the account menu): the account menu, the transcription-ready alert,
// the new-note, settings and share screens, the template gallery, the delete-note dialog, the
// search palette, the wait for a sign-in in the browser (while a connect waits on the web
// authentication sheet), About and the toast. Each row says which view shows it, where it stands,
// whether it takes the keyboard focus and what Escape does to it; Escape goes to the topmost
// overlay that takes it. A row keeps its place while its overlay stays the same one, so a view is
// made anew only when its overlay opens or is replaced (an alert for another note, a new toast).
class OverlayStack : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool aboutOpen READ aboutOpen NOTIFY aboutOpenChanged)
    Q_PROPERTY(bool accountMenuOpen READ accountMenuOpen NOTIFY accountMenuOpenChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The topmost overlay, or empty.
    Q_PROPERTY(QString topLayer READ topLayer NOTIFY countChanged)
    // An overlay other than the toast stands over the window's content.
    Q_PROPERTY(bool coversContent READ coversContent NOTIFY countChanged)

public:
    enum class Layer {
        accountMenu,
        readyAlert,
        newNote,
        settings,
        share,
        templateGallery,
        deleteNote,
        search,
        webAuth,
        about,
        quitConfirm,
        toast,
    };
    Q_ENUM(Layer)

    // Where the host puts a layer's view in the window.
    enum class Placement { None, Fill, TopTrailing, BottomCentre };
    Q_ENUM(Placement)

    enum Role {
        LayerRole = Qt::UserRole + 1,
        LayerKeyRole,
        PlacementRole,
        TakesFocusRole,
        EscapeRole,
    };
    Q_ENUM(Role)

    explicit OverlayStack(QObject *parent = nullptr);
    ~OverlayStack() override;

    static QString layerName(Layer layer);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    bool aboutOpen() const { return m_aboutOpen; }
    bool accountMenuOpen() const { return m_accountMenuOpen; }
    int count() const { return int(m_rows.size()); }
    QString topLayer() const;
    bool coversContent() const;
    // The layers standing now, bottom to top.
    QList<Layer> layers() const;
    OverlayEscape escapeOf(Layer layer) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Escape, given the key of a key press: the topmost overlay whose rule is not to pass the
    // key closes (or keeps standing while it swallows it). Returns whether the key was taken.
    Q_INVOKABLE bool handleKey(int key);
    // True when an overlay that takes Escape stands above `layer` (the passing ones, a toast or
    // an alert, do not count).
    Q_INVOKABLE bool isCovered(const QString &layer) const;
    // Closes one overlay, as its own close button or a click beside it does.
    Q_INVOKABLE void close(const QString &layer);

    Q_INVOKABLE void openAbout();
    // Asks before a quit that would cut an upload short.
    Q_INVOKABLE void openQuitConfirm();
    Q_INVOKABLE void toggleAccountMenu();
    // The account popup's two items: each closes the popup first.
    Q_INVOKABLE void openAccountSettings();
    Q_INVOKABLE void signOutFromAccountMenu();

Q_SIGNALS:
    void storeChanged();
    void aboutOpenChanged();
    void accountMenuOpenChanged();
    void countChanged();

private:
    struct Row
    {
        Layer layer;
        QString key; // the identity of what the layer shows: a note id, a toast id
        OverlayEscape escape;

        bool sameOverlay(const Row &other) const
        {
            return layer == other.layer && key == other.key;
        }
    };

    void close(Layer layer);
    void setAboutOpen(bool open);
    void setQuitConfirmOpen(bool open);
    void setAccountMenuOpen(bool open);
    QList<Row> derivedRows() const;
    void refresh();

    QPointer<WorkspaceStore> m_store;
    QPointer<WebAuthSheet> m_webAuth;
    QList<QMetaObject::Connection> m_connections;
    QList<Row> m_rows;
    bool m_aboutOpen = false;
    bool m_quitConfirmOpen = false;
    bool m_accountMenuOpen = false;
};

} // namespace vesko
