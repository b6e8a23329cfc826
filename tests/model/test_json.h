#pragma once

#include "support/text_printers.h"

#include <QJsonDocument>
#include <QJsonValue>

// Parses one JSON text in a test; the text is the test's own, so a typo fails loudly.
inline QJsonValue json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text + "]", &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", text);
    return document.array().at(0);
}
