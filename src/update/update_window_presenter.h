#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class QQmlEngine;
class QQuickWindow;

namespace vesko {

class SoftwareUpdater;
class UpdateUserDriver;

// Shows the update engine's window (UpdateWindow.qml) whenever the engine brings it up, raises it
// when asked again, and shows a saved archive in the file manager.
class UpdateWindowPresenter : public QObject
{
    Q_OBJECT
public:
    UpdateWindowPresenter(QQmlEngine *engine, UpdateUserDriver *driver, QObject *parent = nullptr);
    ~UpdateWindowPresenter() override;

    // For the application's updater; nothing in a development build.
    static void install(QQmlEngine *engine, SoftwareUpdater *updater);

    QQuickWindow *window() const { return m_window; }

    // Opens the file manager on the folder of `path` with the file selected (or the folder
    // alone where no file manager takes the request).
    static void revealInFileManager(const QString &path);

private:
    void show();
    void present();

    QQmlEngine *m_engine;
    QPointer<UpdateUserDriver> m_driver;
    QPointer<QQuickWindow> m_window;
    QString m_revealed;
};

} // namespace vesko
