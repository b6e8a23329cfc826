#pragma once

#include "templates/template_gallery_model.h"

#include <QtQml/qqmlregistration.h>

namespace vesko {

// The gallery as the workspace opens it over a note: its texts and the template in use come
// from the store's intent and the note the intent names (the selected note when it names none),
// as they were when the gallery appeared; applying regenerates that note's summary, and closing
// clears the intent. A failed regeneration sets the intent again, which opens a new gallery.
class WorkspaceTemplateGallery : public TemplateGalleryModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WorkspaceTemplateGallery(QObject *parent = nullptr);

protected:
    void storeDidChange() override;

private:
    static QCoro::Task<> regenerate(QPointer<WorkspaceStore> store, TemplateChoice choice);
};

} // namespace vesko
