// Any bytes as the settings reply and the other strictly read records: no crash, and an accepted
// record writes back to one that reads equal.
#include "model/records.h"
#include "model/user_settings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>

using namespace vesko;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonValue value
        = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());

    if (auto settings = UserSettings::fromJson(value)) {
        if (UserSettings::fromJson(settings->toJson()) != *settings)
            std::abort();
    }
    if (auto profile = VoiceProfile::fromJson(value)) {
        if (VoiceProfile::fromJson(profile->toJson()) != *profile)
            std::abort();
    }
    if (auto index = TemplateIndex::fromJson(value)) {
        for (const TemplateIndustry &industry : index->industries) {
            if (TemplateIndustry::fromJson(industry.toJson()) != industry)
                std::abort();
        }
    }
    (void)ShareState::fromJson(value);
    (void)TemplateDetail::fromJson(value);
    (void)ChatMessage::fromJson(value);
    return 0;
}
