/*
 * Exposes four of the recorder rules to QML as one singleton, each method forwarding to a free
 * function in recorder_rules.cpp. The two animation structs are unpacked into maps whose keys are
 * read by name, so renaming a key breaks its readers without a compile error.
 */
#include "recorder/recorder_rules_qml.h"

#include "recorder/recorder_rules.h"

namespace vesko {

int RecorderRules::litCount(double level) const
{
    return meterLitCount(level);
}

QVariantMap RecorderRules::liveDotHalo(const QDateTime &at, bool reduceMotion) const
{
    // The qualifier is needed: unqualified, the name would find this member.
    const LiveDotHalo halo = vesko::liveDotHalo(at, reduceMotion);
    return { { QStringLiteral("phase"), halo.phase },
             { QStringLiteral("diameter"), halo.diameter },
             { QStringLiteral("opacity"), halo.opacity } };
}

QVariantMap RecorderRules::pulse(const QDateTime &at) const
{
    const RecordButtonFace face = vesko::pulse(at);
    return { { QStringLiteral("scale"), face.scale },
             { QStringLiteral("ringWidth"), face.ringWidth },
             { QStringLiteral("ringOpacity"), face.ringOpacity } };
}

QString RecorderRules::formatElapsed(double seconds) const
{
    return vesko::formatElapsed(seconds);
}

} // namespace vesko
