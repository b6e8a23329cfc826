#include "templates/workspace_template_gallery.h"

namespace vesko {

WorkspaceTemplateGallery::WorkspaceTemplateGallery(QObject *parent)
    : TemplateGalleryModel(parent)
{
}

void WorkspaceTemplateGallery::storeDidChange()
{
    WorkspaceStore *workspace = store();
    if (!workspace || !workspace->templateGalleryIntent())
        return;
    const TemplateGalleryIntent &intent = *workspace->templateGalleryIntent();
    std::optional<Note> note;
    if (intent.noteId) {
        if (const Note *named = workspace->noteById(*intent.noteId))
            note = *named;
    }
    if (!note)
        note = workspace->selectedNote();
    setConfiguration(TemplateGalleryConfiguration::forIntent(intent, note.value_or(Note())));
    const QPointer<WorkspaceStore> guard(workspace);
    setApplyAction([guard](TemplateChoice choice) { return regenerate(guard, std::move(choice)); });
    setCloseAction([guard] {
        if (guard)
            guard->setTemplateGalleryIntent(std::nullopt);
    });
}

QCoro::Task<> WorkspaceTemplateGallery::regenerate(QPointer<WorkspaceStore> store,
                                                   TemplateChoice choice)
{
    if (!store)
        co_return;
    auto awaited = store->regenerateSummary(choice.id, choice.name);
    co_await std::move(awaited);
}

} // namespace vesko
