/*
 * Loads extra templates from a resource at construction, appends them to a catalogue on request,
 * and answers 503 when the detail of one of them is asked for by its id. If the resource can't be
 * opened, the list and the id set stay empty, so nothing is added and no detail fails.
 */
#include "dev_template_extras.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace vesko::devservice {

DevTemplateExtras::DevTemplateExtras()
{
    QFile file(QStringLiteral(":/devservice/template_extras.json"));
    if (file.open(QIODevice::ReadOnly))
        m_fixture = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue &entry : m_fixture.value(QStringLiteral("templates")).toArray())
        m_ids.insert(entry.toObject().value(QStringLiteral("id")).toString());
}

void DevTemplateExtras::extend(QJsonObject &templateIndex) const
{
    // toArray() gives a copy, so the grown array has to be put back into the index below.
    QJsonArray templates = templateIndex.value(QStringLiteral("templates")).toArray();
    for (const QJsonValue &entry : m_fixture.value(QStringLiteral("templates")).toArray())
        templates.append(entry);
    templateIndex.insert(QStringLiteral("templates"), templates);
}

std::optional<HttpResponse> DevTemplateExtras::detailFailure(const QString &templateId) const
{
    if (!m_ids.contains(templateId))
        return std::nullopt;
    return HttpResponse::json(
        503,
        QJsonObject { { QStringLiteral("success"), false },
                      { QStringLiteral("error"),
                        m_fixture.value(QStringLiteral("failingDetailMessage")).toString() },
                      { QStringLiteral("code"), QStringLiteral("unavailable") } });
}

} // namespace vesko::devservice
