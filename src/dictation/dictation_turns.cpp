#include "dictation/dictation_turns.h"

#include "dictation/dictation_spacing.h"

namespace vesko {

void SonioxTranscript::apply(const QList<SonioxToken> &tokens)
{
    QString pending;
    for (const SonioxToken &token : tokens) {
        // Markers of an endpoint and of a finalisation, not words.
        if (token.text == QLatin1String("<end>") || token.text == QLatin1String("<fin>"))
            continue;
        if (token.isFinal)
            finalText += token.text;
        else
            pending += token.text;
    }
    pendingText = pending;
}

void DictationTurns::update(qint64 order, const QString &text, bool formatted)
{
    const auto existing = turns.find(order);
    if (existing != turns.end()) {
        if (existing->second.formatted && !formatted)
            return;
        if (!existing->second.formatted && !formatted
            && DictationSpacing::characterCount(text)
                < DictationSpacing::characterCount(existing->second.text))
            return;
    }
    turns[order] = Turn { text, formatted };
}

QString DictationTurns::text() const
{
    QString result;
    for (const auto &[order, turn] : turns) {
        const QString trimmed = turn.text.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!result.isEmpty()
            && DictationSpacing::needsSpace(DictationSpacing::lastCharacter(result),
                                            DictationSpacing::firstCharacter(trimmed)))
            result += QLatin1Char(' ');
        result += trimmed;
    }
    return result;
}

} // namespace vesko
