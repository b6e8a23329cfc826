#pragma once

#include "model/records.h"
#include "recorder/audio_duration_seam.h"
#include "recording/meeting_coordinator.h"
#include "store/workspace_store.h"
#include "templates/template_gallery_model.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class UserDefaults;

// The template chips of the new-note modal, in the order they are shown.
class TemplateChipsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the new-note modal")
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setChips(const QList<TemplateChoice> &chips, const QString &selectedId);
    const QList<TemplateChoice> &chips() const { return m_chips; }

private:
    QList<TemplateChoice> m_chips;
    QString m_selectedId;
};

// The new-note modal: its tab and template (kept in the defaults), its error banner, the
// gallery layer, the record tab's figures, the import and the record toggle. The modal only
// clears the store's isCreateOpen to close; work it started runs on after it closes. A view makes
// one with the account's store and the application's coordinator; it then keeps its choices in
// the standard defaults, where the coordinator reads the template of every recording.
class CreateNoteModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(
        vesko::MeetingCoordinator *meetings READ meetings WRITE setMeetings NOTIFY meetingsChanged)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString templateId READ templateId NOTIFY templateChanged)
    Q_PROPERTY(QString templateName READ templateName NOTIFY templateChanged)
    Q_PROPERTY(
        QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(
        bool isGalleryOpen READ isGalleryOpen WRITE setGalleryOpen NOTIFY isGalleryOpenChanged)
    // The gallery while it is open: a new one at each opening.
    Q_PROPERTY(vesko::TemplateGalleryModel *gallery READ gallery NOTIFY isGalleryOpenChanged)
    Q_PROPERTY(bool isTemplateLocked READ isTemplateLocked NOTIFY recorderChanged)
    Q_PROPERTY(vesko::TemplateChipsModel *chips READ chips CONSTANT)
    Q_PROPERTY(bool isRecordingLook READ isRecordingLook NOTIFY recorderChanged)
    Q_PROPERTY(int recorderSeconds READ recorderSeconds NOTIFY recorderChanged)
    Q_PROPERTY(QString recorderTime READ recorderTime NOTIFY recorderChanged)
    Q_PROPERTY(
        QString recorderTimeAccessibleLabel READ recorderTimeAccessibleLabel NOTIFY recorderChanged)
    Q_PROPERTY(QString hintText READ hintText NOTIFY recorderChanged)
public:
    explicit CreateNoteModel(QObject *parent = nullptr);
    CreateNoteModel(WorkspaceStore *store, MeetingCoordinator *meetings, UserDefaults *defaults,
                    QObject *parent = nullptr);

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    MeetingCoordinator *meetings() const { return m_meetings; }
    void setMeetings(MeetingCoordinator *meetings);

    QString tab() const;
    void setTab(const QString &tab);
    QString templateId() const;
    QString templateName() const;
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString &message);
    bool isGalleryOpen() const { return m_isGalleryOpen; }
    void setGalleryOpen(bool open);
    TemplateGalleryModel *gallery() const { return m_gallery; }
    bool isTemplateLocked() const;
    TemplateChipsModel *chips() { return &m_chips; }
    QList<TemplateChoice> templateChips() const;

    bool isRecordingLook() const;
    int recorderSeconds() const;
    QString recorderTime() const;
    QString recorderTimeAccessibleLabel() const;
    QString hintText() const;

    // The running time is re-read once a second by the view's timer.
    Q_INVOKABLE void tick() { Q_EMIT recorderChanged(); }
    Q_INVOKABLE void close();
    Q_INVOKABLE void dismissError() { setErrorMessage(QString()); }
    Q_INVOKABLE void selectTemplate(const QString &id, const QString &name);
    void selectTemplate(const TemplateChoice &choice) { selectTemplate(choice.id, choice.name); }
    // The gallery's apply action: never fails.
    Q_INVOKABLE void applyGalleryChoice(const QString &id, const QString &name);
    void applyGalleryChoice(const TemplateChoice &choice);
    // Escape: closes the gallery while it is open, else the modal; neither while the search
    // palette, the delete dialog or another window's dialog lies above and has the key.
    Q_INVOKABLE bool handleEscape(bool anotherDialogOpen = false);
    // A key press as the modal's key monitor sees it: Escape as above, where another dialog is a
    // modal window of the application (the open panel); every other key passes.
    Q_INVOKABLE bool handleKey(int key);

    // Record tab: start when idle, stop with the modal's template when recording, else nothing.
    Q_INVOKABLE void toggleRecording();
    // Import tab: the picked file, or the first file of a drop (local files only; a drop of
    // something that is not audio is accepted and ignored).
    Q_INVOKABLE void importAudio(const QUrl &file);
    Q_INVOKABLE bool acceptsDrop(const QList<QUrl> &urls) const;
    Q_INVOKABLE bool handleDrop(const QList<QUrl> &urls);
    // The file types the open panel offers: every audio type of the MIME database, and WebM.
    Q_INVOKABLE QStringList pickFilters() const;
    // The drop zone's click: the open panel; its file is imported when it is audio.
    Q_INVOKABLE void pickAudioFile();

Q_SIGNALS:
    void storeChanged();
    void meetingsChanged();
    void tabChanged();
    void templateChanged();
    void errorMessageChanged();
    void isGalleryOpenChanged();
    void recorderChanged();

private:
    void refreshChips();
    static QCoro::Task<> applyChosenTemplate(QPointer<CreateNoteModel> model,
                                             TemplateChoice choice);
    void followRecorder();

    QPointer<WorkspaceStore> m_store;
    QPointer<MeetingCoordinator> m_meetings;
    QList<QMetaObject::Connection> m_recorderConnections;
    UserDefaults *m_defaults;
    QString m_errorMessage;
    bool m_isGalleryOpen = false;
    QPointer<TemplateGalleryModel> m_gallery;
    TemplateChipsModel m_chips;
};

} // namespace vesko
