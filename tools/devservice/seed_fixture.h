#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace vesko::devservice {

// The state the development service starts from: one user with their settings, the template
// catalogue with each template in full, the user's notes, and the canned result that every
// uploaded recording turns into.
struct SeedFixture
{
    QJsonObject user;
    QJsonObject settings;
    QJsonObject templateIndex;
    QHash<QString, QJsonObject> templateDetails;
    QList<QJsonObject> notes;
    QJsonObject processedRecording;

    // The seed compiled into the binary.
    static QString builtInPath();

    // Reads a fixture file. Its notes are dated relative to its "datesRelativeTo" day, which is
    // moved to `today` (with every date of the notes moved by the same number of days), so the
    // seed always reads as the last few weeks. Nothing and a readable `error` when the file cannot
    // be used.
    static std::optional<SeedFixture> load(const QString &path, const QDate &today, QString *error);
};

} // namespace vesko::devservice
