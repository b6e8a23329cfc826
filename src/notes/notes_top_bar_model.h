#pragma once

#include "store/workspace_store.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// What the save indicator shows for the store's save status and offline flag.
struct SaveIndicatorState
{
    SaveStatus displayed = SaveStatus::saved;
    QString text;
    QString help;

    static SaveIndicatorState of(SaveStatus saveStatus, bool isOffline);
    friend bool operator==(const SaveIndicatorState &, const SaveIndicatorState &) = default;
};

class SaveIndicatorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString displayed READ displayed NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString help READ help NOTIFY changed)

public:
    explicit SaveIndicatorModel(QObject *parent = nullptr);
    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    // "saving", "saved" or "error".
    QString displayed() const;
    QString text() const { return m_state.text; }
    QString help() const { return m_state.help; }

    // A click: in the error state, saves the pending edit now and syncs; otherwise nothing.
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    void refresh();

    QPointer<WorkspaceStore> m_store;
    SaveIndicatorState m_state = SaveIndicatorState::of(SaveStatus::saved, false);
    QList<QMetaObject::Connection> m_connections;
};

// The actions of the notes top bar on the store's selected note: copy, export, audio download,
// share, delete and the Ask drawer. Messages go out as the store's toasts.
class NotesTopBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY selectionChanged)
    Q_PROPERTY(QString exportFileName READ exportFileName NOTIFY selectionChanged)

public:
    explicit NotesTopBarModel(QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    bool hasNote() const;
    QString exportFileName() const;

    // A file name offered by the service, made safe to stand in a folder: its last path
    // component, never "." or "..", else `fallback`.
    static QString safeFileName(const std::optional<QString> &offered, const QString &fallback);
    // The name to offer for a downloaded recording: the service's name without leading dots,
    // control or reserved characters, ending in an audio extension (`extension`, the download's
    // own, when it has none), else `fallback`.
    static QString safeAudioFileName(const std::optional<QString> &offered, const QString &fallback,
                                     const QString &extension);
    // Writes `data` over `target` through a file beside it that is renamed into place: a failed
    // write leaves whatever was at `target` as it was.
    static bool replaceFileAtomically(const QString &target, const QString &sourcePath);

    // Where a save panel starts for a file name: the name in the home folder.
    Q_INVOKABLE QUrl suggestedFileUrl(const QString &fileName) const;
    // The folder of suggestedFileUrl(), where a save panel opens.
    Q_INVOKABLE QUrl suggestedFolderUrl() const;
    // Writes `fileName` into the name field of the save panel Qt Quick draws in `item`'s window
    // when the platform offers none. That panel refuses a file that does not exist yet as its
    // selected file, so the suggested name has to reach its field this way; with a platform's
    // own panel there is no such field and this does nothing.
    Q_INVOKABLE void offerFileName(QQuickItem *item, const QString &fileName) const;
    // The local file a save panel chose: a file URL, or the bare absolute path the Qt Quick panel
    // hands back; empty for anything else.
    static QString localPathOf(const QUrl &fileUrl);
    Q_INVOKABLE void copyMarkdown();
    Q_INVOKABLE void copySummaryText();
    // "Download as Markdown" was clicked: the note is taken now, whatever the panel meets.
    Q_INVOKABLE void beginMarkdownExport();
    // The save panel was confirmed for the Markdown export.
    Q_INVOKABLE void exportMarkdown(const QUrl &fileUrl);
    Q_INVOKABLE void cancelMarkdownExport();
    // Whether a save panel's choice would replace a file, so that the user is asked first.
    Q_INVOKABLE bool replacesFile(const QUrl &fileUrl) const;
    Q_INVOKABLE QString fileNameOf(const QUrl &fileUrl) const
    {
        return QFileInfo(localPathOf(fileUrl)).fileName();
    }
    // Starts the download; `audioReady` asks the view for the place to save it.
    Q_INVOKABLE void downloadAudio();
    Q_INVOKABLE void saveDownloadedAudio(const QUrl &fileUrl);
    Q_INVOKABLE void discardDownloadedAudio();
    Q_INVOKABLE void share();
    Q_INVOKABLE void deleteNote();
    Q_INVOKABLE void toggleAsk();
    Q_INVOKABLE void openSearch();

Q_SIGNALS:
    void storeChanged();
    void selectionChanged();
    // The audio is downloaded; the view shows the save panel with this name.
    void audioReady(const QString &suggestedName);

private:
    void copy(const QString &text, const QString &success);
    static QCoro::Task<> runDownload(QPointer<NotesTopBarModel> self,
                                     QPointer<WorkspaceStore> store, Note note);
    static QCoro::Task<> runShare(QPointer<WorkspaceStore> store, QString noteId,
                                  quint64 selection);

    QPointer<WorkspaceStore> m_store;
    QString m_downloadedPath;
    std::optional<Note> m_exporting;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace vesko
