#include "model/note_record.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vesko_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_NotesPlugin)
Q_IMPORT_QML_PLUGIN(Vesko_StorePlugin)
Q_IMPORT_QML_PLUGIN(Vesko_TranscriptPlugin)

namespace {

// The views under test read a real store (its service is a port where nothing listens), and a
// loopback server that counts every connection made to it: a view that fetched anything named in
// a note's text would show up there.
class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store NOTIFY storeChanged)
    Q_PROPERTY(int watchPort READ watchPort CONSTANT)
    Q_PROPERTY(int watchHits READ watchHits NOTIFY watchHitsChanged)

public:
    Fixture()
    {
        vesko::AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                            m_dir.filePath(QStringLiteral("tmp")));
        m_defaults = std::make_unique<vesko::UserDefaults>(m_dir.filePath(QStringLiteral("d.ini")));
        m_watch.listen(QHostAddress::LocalHost);
        connect(&m_watch, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_watch.nextPendingConnection()) {
                ++m_hits;
                socket->close();
                socket->deleteLater();
            }
            Q_EMIT watchHitsChanged();
        });
        reset();
    }

    vesko::WorkspaceStore *store() const { return m_store.get(); }
    int watchPort() const { return m_watch.serverPort(); }
    int watchHits() const { return m_hits; }

    // A fresh store for each case.
    Q_INVOKABLE void reset()
    {
        vesko::VeskoUser user;
        user.id = QStringLiteral("u-1");
        user.email = QStringLiteral("ada@example.com");
        vesko::WorkspaceStore::Environment environment;
        environment.defaults = m_defaults.get();
        m_store = std::make_unique<vesko::WorkspaceStore>(
            user, std::nullopt,
            vesko::APIConfiguration { QUrl(QStringLiteral("http://127.0.0.1:9")) }, environment);
        Q_EMIT storeChanged();
    }

    // Puts notes (the service's JSON) into the store, newest first.
    Q_INVOKABLE void setNotes(const QVariantList &notes)
    {
        QList<vesko::Note> list;
        for (const QVariant &value : notes) {
            if (auto note = vesko::Note::fromJson(QJsonValue::fromVariant(value)))
                list.append(*note);
        }
        m_store->merge(list, {}, true);
    }

    // The title the store holds for a note (what is saved), not what a field shows.
    Q_INVOKABLE QString noteTitle(const QString &id) const
    {
        const vesko::Note *note = m_store->noteById(id);
        return note ? note->title : QStringLiteral("<no note>");
    }

    Q_INVOKABLE void setDateFilter(const QString &preset)
    {
        vesko::DateFilter filter;
        if (const auto chosen = vesko::DateFilter::presetFromRawValue(preset))
            filter.preset = *chosen;
        m_store->setDateFilter(filter);
    }

    Q_INVOKABLE void writeHomeFile(const QString &name, const QString &text)
    {
        QFile file(QDir::home().filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }

    Q_INVOKABLE QString readHomeFile(const QString &name) const
    {
        QFile file(QDir::home().filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The text of a file in the home folder, which is then removed; empty when there is none.
    Q_INVOKABLE QString takeHomeFile(const QString &name)
    {
        QFile file(QDir::home().filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(file.readAll());
        file.remove();
        return text;
    }

Q_SIGNALS:
    void storeChanged();
    void watchHitsChanged();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<vesko::UserDefaults> m_defaults;
    std::unique_ptr<vesko::WorkspaceStore> m_store;
    QTcpServer m_watch;
    int m_hits = 0;
};

} // namespace

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_fixture = std::make_unique<Fixture>();
        qmlRegisterSingletonInstance("NotesTestFixture", 1, 0, "Fixture", m_fixture.get());
    }

private:
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(notes, Setup)

#include "qml_test_main.moc"
