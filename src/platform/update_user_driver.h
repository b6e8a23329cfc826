#pragma once

#include <QObject>
#include <QString>

namespace vesko {

// The update engine's own window, as a model: what it shows and the choices the user makes in
// it. The engine moves it from phase to phase; the view (a small window of the application's)
// binds to it and calls the invokables. Text here comes from the feed or the engine and is shown
// as plain text.
class UpdateUserDriver : public QObject
{
    Q_OBJECT

    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(qint64 receivedBytes READ receivedBytes NOTIFY progressChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY progressChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // Ready: whether this build can install the update itself, or only offer its archive.
    Q_PROPERTY(bool installable READ installable NOTIFY changed)
    // Where the verified archive was saved for the user, once it was.
    Q_PROPERTY(QString savedArchivePath READ savedArchivePath NOTIFY changed)
    Q_PROPERTY(bool installing READ installing NOTIFY changed)

public:
    enum class Phase { Checking, UpToDate, Found, Downloading, Ready, Failed };
    Q_ENUM(Phase)

    explicit UpdateUserDriver(QString currentVersion, QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    bool isShown() const { return m_shown; }
    const QString &version() const { return m_version; }
    const QString &currentVersion() const { return m_currentVersion; }
    const QString &notes() const { return m_notes; }
    qint64 receivedBytes() const { return m_received; }
    qint64 totalBytes() const { return m_total; }
    const QString &errorMessage() const { return m_errorMessage; }
    bool installable() const { return m_installable; }
    const QString &savedArchivePath() const { return m_savedArchivePath; }
    bool installing() const { return m_installing; }

    // Set by the engine; each shows the window (and brings it to the front).
    void showChecking();
    void showUpToDate();
    void showFound(const QString &version, const QString &notes);
    void showDownloading(const QString &version, qint64 received, qint64 total);
    void showReady(const QString &version, const QString &notes, bool installable);
    void showFailed(const QString &message);
    void setInstalling(bool installing);
    void setSavedArchivePath(const QString &path);
    // Brings the window to the front in its current phase.
    void present();
    void hide();

    // The user's choices, from the window.
    Q_INVOKABLE void install() { Q_EMIT installRequested(); }
    Q_INVOKABLE void cancel() { Q_EMIT cancelRequested(); }
    Q_INVOKABLE void saveArchive() { Q_EMIT saveArchiveRequested(); }
    // The window was closed or "Later" chosen.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    void progressChanged();
    void shownChanged();
    // The view raises its window.
    void presented();
    void installRequested();
    void cancelRequested();
    void saveArchiveRequested();
    void dismissed();

private:
    void enter(Phase phase);

    Phase m_phase = Phase::Checking;
    bool m_shown = false;
    QString m_version;
    QString m_currentVersion;
    QString m_notes;
    qint64 m_received = 0;
    qint64 m_total = 0;
    QString m_errorMessage;
    bool m_installable = false;
    QString m_savedArchivePath;
    bool m_installing = false;
};

} // namespace vesko
