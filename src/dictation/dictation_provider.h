#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vesko {

// The streaming speech-to-text services a dictation grant can name.
enum class DictationProvider { soniox, assemblyai };

QString rawValue(DictationProvider provider);
// Only an exact raw value maps to a provider (the live session lower-cases the grant's name).
std::optional<DictationProvider> dictationProviderFromRawValue(const QString &raw);

// One Soniox token. Both fields are tolerant: a missing or mistyped value takes its default.
struct SonioxToken
{
    QString text;
    bool isFinal = false;

    bool operator==(const SonioxToken &) const = default;
};

// One Soniox message. Nothing when the top level is not a JSON object; a bad field takes its
// default instead of failing the message.
struct SonioxMessage
{
    std::optional<QList<SonioxToken>> tokens;
    std::optional<bool> finished;
    std::optional<qint64> errorCode;
    std::optional<QString> errorMessage;

    static std::optional<SonioxMessage> read(const QByteArray &bytes);
};

// One AssemblyAI message. A present field of the wrong type fails the whole message.
struct AssemblyAIMessage
{
    std::optional<QString> type;
    std::optional<qint64> turnOrder;
    std::optional<QString> transcript;
    std::optional<bool> turnIsFormatted;

    static std::optional<AssemblyAIMessage> read(const QByteArray &bytes);
};

} // namespace vesko
