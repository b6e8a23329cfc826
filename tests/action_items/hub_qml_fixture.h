#pragma once

#include "action_items/action_items_audio_player.h"
#include "platform/app_paths.h"
#include "platform/user_defaults.h"
#include "service/api_configuration.h"
#include "store/workspace_store.h"
#include "support/fake_media_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace vesko::test {

// What the hub's view tests read: a real store whose service is a port where nothing listens
// (saves stay pending, which is where a change lands in these tests), holding a few meetings with
// their action items, and a scripted media engine for the players the tests hand it.
class HubQmlFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store NOTIFY storeChanged)
    // Where the view tests leave their screenshots (under the build tree).
    Q_PROPERTY(QString screenshotDir MEMBER screenshotDir CONSTANT)

public:
    HubQmlFixture()
    {
        AppPaths::setRootsForTesting(m_dir.filePath(QStringLiteral("support")),
                                     m_dir.filePath(QStringLiteral("tmp")));
        m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("d.ini")));
        reset(true);
    }

    QString screenshotDir;

    WorkspaceStore *store() const { return m_store.get(); }

    // A fresh store: with the sample meetings, or without any action item.
    Q_INVOKABLE void reset(bool withItems = true)
    {
        VeskoUser user;
        user.id = QStringLiteral("u-1");
        user.email = QStringLiteral("ada@example.com");
        WorkspaceStore::Environment environment;
        environment.defaults = m_defaults.get();
        if (m_store)
            m_store.release()->deleteLater();
        m_store = std::make_unique<WorkspaceStore>(
            user, QStringLiteral("tok"),
            APIConfiguration { QUrl(QStringLiteral("http://127.0.0.1:9")) }, environment);
        m_store->merge(withItems ? sampleNotes() : QList<Note> {}, {}, true);
        m_engine = std::make_shared<FakeMediaEngine>();
        Q_EMIT storeChanged();
    }

    // Plays through the scripted engine instead of the real one.
    Q_INVOKABLE void script(vesko::ActionItemsAudioPlayer *player) { player->setEngine(m_engine); }
    // The last recording the scripted engine loaded becomes ready with this length.
    Q_INVOKABLE void readyRecording(double seconds)
    {
        if (FakeMediaPlayer *media = m_engine->last())
            media->becomeReady(seconds);
    }
    // The last recording the scripted engine loaded fails.
    Q_INVOKABLE void failRecording()
    {
        if (FakeMediaPlayer *media = m_engine->last())
            media->fail(std::make_exception_ptr(std::runtime_error("gone")));
    }
    Q_INVOKABLE int loadedRecordings() const { return int(m_engine->made.size()); }

    // An item as the store holds it now: {done, status, ownerLabel}, or nothing.
    Q_INVOKABLE QVariantMap storedItem(const QString &noteId, const QString &itemId) const
    {
        const Note *note = m_store->noteById(noteId);
        if (!note)
            return {};
        for (const ActionItem &item : note->actionItems) {
            if (item.id == itemId)
                return item.toJson().toVariantMap();
        }
        return {};
    }
    Q_INVOKABLE QString keyOf(const QString &noteId, const QString &itemId) const
    {
        return noteId + QChar(0x1F) + itemId;
    }

Q_SIGNALS:
    void storeChanged();

private:
    static QList<Note> sampleNotes()
    {
        const auto item = [](const char *id, const char *text, const char *owner, bool done,
                             const char *status, double moment) {
            QJsonObject object { { "id", id }, { "text", text }, { "done", done } };
            if (owner)
                object.insert("ownerLabel", owner);
            if (status)
                object.insert("status", status);
            if (moment >= 0) {
                object.insert("sourceTimestamp", moment);
                object.insert("contextSnippet", "Said in the meeting");
            }
            return object;
        };
        const auto note
            = [](const char *id, const QDateTime &created, const char *title, QJsonArray items) {
                  const QJsonObject object {
                      { "id", id },
                      { "title", title },
                      { "createdAt", created.toUTC().toString(Qt::ISODate) },
                      { "durationSeconds", 600 },
                      { "status", "ready" },
                      { "actionItems", items },
                      { "speakers",
                        QJsonArray { QJsonObject { { "id", "s1" }, { "label", "Priya" } },
                                     QJsonObject { { "id", "s2" }, { "label", "You" } } } },
                  };
                  return Note::fromJson(object).value();
              };
        const QDateTime today = QDateTime::currentDateTime();
        return {
            note("n1", today.addSecs(-60), "Weekly <b>sync</b>",
                 { item("a", "Send the deck", "Priya", false, "todo", 65),
                   item("b", "Book the room", nullptr, false, "in_progress", -1),
                   item("c", "Order lunch", "You", true, "done", 120) }),
            note("n2", today.addDays(-3), "Retro",
                 { item("d", "Fix the build", "  Dana ", false, nullptr, -5) }),
        };
    }

    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_store;
    std::shared_ptr<FakeMediaEngine> m_engine;
};

} // namespace vesko::test
