#include "templates/template_gallery_configuration.h"

namespace vesko {

TemplateGalleryConfiguration
TemplateGalleryConfiguration::forIntent(const TemplateGalleryIntent &intent, const Note &note)
{
    if (intent.kind == TemplateGalleryIntent::Kind::append) {
        return { QStringLiteral("Add a summary"),
                 QStringLiteral("Generate another document from this transcript, alongside the "
                                "ones you already have."),
                 QStringLiteral("Generate in a new tab"), std::nullopt };
    }
    std::optional<QString> active;
    if (!intent.summaryId) {
        active = note.templateId;
    } else {
        for (const NoteSummary &summary : note.summaries) {
            if (summary.id == *intent.summaryId) {
                active = summary.templateId;
                break;
            }
        }
    }
    return { QStringLiteral("Regenerate summary"),
             QStringLiteral("Pick a template and this tab will be rewritten from the transcript."),
             QStringLiteral("Rewrite this tab with this template"), active };
}

TemplateGalleryConfiguration
TemplateGalleryConfiguration::forNewRecordings(const QString &activeTemplateId)
{
    return { QStringLiteral("Summary templates"),
             QStringLiteral("Choose how Vesko should write up this recording."),
             QStringLiteral("Use this template"), activeTemplateId };
}

} // namespace vesko
