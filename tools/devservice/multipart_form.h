#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vesko::devservice {

// A "multipart/form-data" body, read whole.
struct MultipartForm
{
    struct Part
    {
        QString name;
        std::optional<QString> fileName;
        QByteArray contentType;
        QByteArray data;
    };

    QList<Part> parts;

    // Nothing when the content type names no boundary or the body does not follow it.
    static std::optional<MultipartForm> parse(const QByteArray &contentType,
                                              const QByteArray &body);

    const Part *part(const QString &name) const;
    // The value of a text field, or nothing when there is no field of that name.
    std::optional<QString> field(const QString &name) const;
};

} // namespace vesko::devservice
