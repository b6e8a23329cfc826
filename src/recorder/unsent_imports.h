#pragma once

#include "model/records.h"
#include "store/workspace_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace vesko {

class SerialQueue;

// The audio files of one account that were picked for import and that the service has not
// confirmed as notes yet. Each is kept in the account's folder ("imports.json") from the moment
// the user picks it until the service has the note, so a quit, a sign-out or a crash while it
// uploads loses nothing: the next start of the account sends it again, under the same note id,
// once. The store's placeholder shows the upload; a failed one keeps its entry, offers a retry
// and goes again at the next start.
class UnsentImports : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        QString noteId; // the placeholder's id, which the service keeps for the note
        QString path;
        QString templateId;
        QString templateName;
        std::optional<int> durationSeconds; // none until measured
        QString createdAt;

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    // The imports of the store's account, made on first use and living as long as the store.
    static UnsentImports *of(WorkspaceStore *store);
    ~UnsentImports() override;

    // The file the user picked: kept, measured away from the main thread, then handed to the
    // store's upload with the template read when the import began. The modal closes then.
    QCoro::Task<> importAudio(QString path, TemplateChoice choice);
    // At the account's start, once the store has synced: every entry an earlier run left is
    // sent again, unless the service has its note already (then it only goes from the list).
    QCoro::Task<> resume();

    // The file that holds the entries, in the account's folder.
    static QString filePath(const QString &userId);
    // Reads the file; an unreadable entry is skipped.
    static QList<Entry> load(const QString &path);

private:
    explicit UnsentImports(WorkspaceStore *store);
    // Writes the entries as they are now, off the main thread; resumes once they are on disk.
    QCoro::Task<> save();
    void hand(const Entry &entry, std::optional<QString> statusText);
    void finished(const QString &noteId, UploadOutcome outcome);
    void remove(const QString &noteId);

    QPointer<WorkspaceStore> m_store;
    QString m_filePath;
    QList<Entry> m_entries;
    bool m_loaded = false;
    bool m_resumed = false;
    std::unique_ptr<SerialQueue> m_files;
};

} // namespace vesko
