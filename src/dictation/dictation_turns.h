#pragma once

#include "dictation/dictation_provider.h"

#include <QList>
#include <QString>

#include <map>

namespace vesko {

// A Soniox stream's transcript: the final tokens so far, and the provisional tail that each
// message with tokens replaces.
struct SonioxTranscript
{
    QString finalText;
    QString pendingText;

    void apply(const QList<SonioxToken> &tokens);
    QString text() const { return finalText + pendingText; }
    bool operator==(const SonioxTranscript &) const = default;
};

// An AssemblyAI stream's turns by number. A formatted turn is never replaced by an unformatted
// one, and an unformatted one never by a shorter unformatted one.
struct DictationTurns
{
    struct Turn
    {
        QString text;
        bool formatted = false;
        bool operator==(const Turn &) const = default;
    };

    std::map<qint64, Turn> turns;

    void update(qint64 order, const QString &text, bool formatted);
    // The turns in ascending order, trimmed, blank ones skipped, joined by the spacing rule.
    QString text() const;
    bool operator==(const DictationTurns &) const = default;
};

} // namespace vesko
