#include "seed_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace vesko::devservice {

namespace {

QString shiftedDate(const QString &text, qint64 days)
{
    if (text.isEmpty())
        return text;
    if (text.size() == 10) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? date.addDays(days).toString(Qt::ISODate) : text;
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return text;
    return time.addDays(days).toUTC().toString(Qt::ISODateWithMs);
}

void shiftMember(QJsonObject &object, const QString &key, qint64 days)
{
    if (object.value(key).isString())
        object.insert(key, shiftedDate(object.value(key).toString(), days));
}

QJsonObject shiftedNote(QJsonObject note, qint64 days)
{
    shiftMember(note, QStringLiteral("createdAt"), days);
    shiftMember(note, QStringLiteral("updatedAt"), days);
    QJsonArray summaries = note.value(QStringLiteral("summaries")).toArray();
    for (qsizetype i = 0; i < summaries.size(); ++i) {
        QJsonObject object = summaries.at(i).toObject();
        shiftMember(object, QStringLiteral("createdAt"), days);
        summaries.replace(i, object);
    }
    if (note.contains(QStringLiteral("summaries")))
        note.insert(QStringLiteral("summaries"), summaries);
    QJsonArray items = note.value(QStringLiteral("actionItems")).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject object = items.at(i).toObject();
        shiftMember(object, QStringLiteral("dueDate"), days);
        items.replace(i, object);
    }
    if (note.contains(QStringLiteral("actionItems")))
        note.insert(QStringLiteral("actionItems"), items);
    return note;
}

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

QString SeedFixture::builtInPath()
{
    return QStringLiteral(":/devservice/seed.json");
}

std::optional<SeedFixture> SeedFixture::load(const QString &path, const QDate &today,
                                             QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        fail(error,
             QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString()));
        return std::nullopt;
    }
    const QJsonObject root = document.object();

    SeedFixture fixture;
    fixture.user = root.value(QStringLiteral("user")).toObject();
    if (!fixture.user.value(QStringLiteral("id")).isString()
        || !fixture.user.value(QStringLiteral("email")).isString()) {
        fail(error, QStringLiteral("%1: \"user\" needs an \"id\" and an \"email\"").arg(path));
        return std::nullopt;
    }
    fixture.settings = root.value(QStringLiteral("settings")).toObject();
    fixture.templateIndex = root.value(QStringLiteral("templateIndex")).toObject();
    if (!fixture.templateIndex.value(QStringLiteral("defaultTemplateId")).isString()
        || !fixture.templateIndex.value(QStringLiteral("templates")).isArray()) {
        fail(error, QStringLiteral("%1: \"templateIndex\" is incomplete").arg(path));
        return std::nullopt;
    }
    const QJsonArray details = root.value(QStringLiteral("templateDetails")).toArray();
    for (const QJsonValue &detail : details) {
        const QJsonObject object = detail.toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) {
            fail(error, QStringLiteral("%1: a template detail has no \"id\"").arg(path));
            return std::nullopt;
        }
        fixture.templateDetails.insert(id, object);
    }

    qint64 days = 0;
    const QString anchorText = root.value(QStringLiteral("datesRelativeTo")).toString();
    if (!anchorText.isEmpty()) {
        const QDate anchor = QDate::fromString(anchorText, Qt::ISODate);
        if (!anchor.isValid()) {
            fail(error, QStringLiteral("%1: \"datesRelativeTo\" is not a date").arg(path));
            return std::nullopt;
        }
        days = anchor.daysTo(today);
    }

    QSet<QString> ids;
    const QJsonArray notes = root.value(QStringLiteral("notes")).toArray();
    for (const QJsonValue &value : notes) {
        const QJsonObject note = value.toObject();
        const QString id = note.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || ids.contains(id)) {
            fail(error, QStringLiteral("%1: every note needs an \"id\" of its own").arg(path));
            return std::nullopt;
        }
        ids.insert(id);
        fixture.notes.append(shiftedNote(note, days));
    }
    fixture.processedRecording = root.value(QStringLiteral("processedRecording")).toObject();
    return fixture;
}

} // namespace vesko::devservice
