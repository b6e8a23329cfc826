#pragma once

#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "store/workspace_store.h"
#include "support/fake_service.h"
#include "templates/template_gallery_model.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace vesko::test {

// A template gallery for a view test: a real store over a loopback fake service that serves a
// small catalogue and its details, whose answers a case can hold back or fail.
class GalleryFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit GalleryFixture(QObject *parent = nullptr);
    ~GalleryFixture() override;

    WorkspaceStore *store() const { return m_store.get(); }
    static QString screenshotDir();

    // "answer" (the default), "stall" (never answered) or "fail".
    Q_INVOKABLE void setCatalogue(const QString &how);
    Q_INVOKABLE void failDetail(const QString &templateId);
    // The template's outline is never answered: the detail column stays loading.
    Q_INVOKABLE void stallDetail(const QString &templateId);
    // A gallery for new recordings with that template in use (none when empty), owned here.
    Q_INVOKABLE vesko::TemplateGalleryModel *newGallery(const QString &activeTemplateId);
    Q_INVOKABLE int closeCount() const { return m_closeCount; }
    Q_INVOKABLE QString lastApplied() const { return m_lastApplied; }

private:
    QTemporaryDir m_dir;
    FakeService m_service;
    ManualClock m_clock;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_store;
    int m_closeCount = 0;
    QString m_lastApplied;
};

} // namespace vesko::test
