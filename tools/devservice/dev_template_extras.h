#pragma once

#include "http_server.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

namespace vesko::devservice {

// Templates the catalogue lists beyond the seed's, whose detail the service fails to give (an
// answer of 503 with the service's message), so that the gallery's failed detail can be seen.
class DevTemplateExtras
{
public:
    DevTemplateExtras();

    // Adds the extra templates to the end of the catalogue; the industries' counts stay.
    void extend(QJsonObject &templateIndex) const;
    // The failure that answers a request for the detail of an extra template.
    std::optional<HttpResponse> detailFailure(const QString &templateId) const;

private:
    QJsonObject m_fixture;
    QSet<QString> m_ids;
};

} // namespace vesko::devservice
