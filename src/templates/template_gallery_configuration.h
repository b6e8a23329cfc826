#pragma once

#include "model/note_record.h"
#include "store/workspace_store.h"

#include <QString>

#include <optional>

namespace vesko {

// The texts of one use of the template gallery and the template its target already uses.
struct TemplateGalleryConfiguration
{
    QString title;
    QString subtitle;
    QString applyLabel;
    std::optional<QString> activeTemplateId;

    // Rewriting a summary tab of `note` (its primary one without a summary id), or adding one.
    static TemplateGalleryConfiguration forIntent(const TemplateGalleryIntent &intent,
                                                  const Note &note);
    // Choosing the template of new recordings, `activeTemplateId` being the stored one.
    static TemplateGalleryConfiguration forNewRecordings(const QString &activeTemplateId);

    friend bool operator==(const TemplateGalleryConfiguration &,
                           const TemplateGalleryConfiguration &)
        = default;
};

} // namespace vesko
