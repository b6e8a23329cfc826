#include "recorder/audio_file_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QWindow>

namespace vesko {

Q_LOGGING_CATEGORY(lcFilePicker, "ai.tarnwick.app.CreateNote")

namespace {

void openPanel(const QStringList &nameFilters, std::function<void(const QUrl &)> picked)
{
    // The dialog is a widget: without a widget application there is nothing to show it with.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(lcFilePicker) << "no file dialog without a widget application";
        return;
    }
    auto *dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("audioFileDialog"));
    dialog->setWindowTitle(QStringLiteral("Upload audio file"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Upload"));
    if (QWindow *window = QGuiApplication::focusWindow()) {
        // As a sheet would: modal to the window it belongs to, and kept above it.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(window);
        dialog->setWindowModality(Qt::WindowModal);
    } else {
        dialog->setWindowModality(Qt::ApplicationModal);
    }
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [picked = std::move(picked)](const QString &file) {
                         if (!file.isEmpty())
                             picked(QUrl::fromLocalFile(file));
                     });
    dialog->open();
}

} // namespace

AudioFilePicker &audioFilePicker()
{
    static AudioFilePicker picker = openPanel;
    return picker;
}

} // namespace vesko
