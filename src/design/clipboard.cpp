#include "design/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vesko {

bool copyToClipboard(const QString &text)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // Cleared first, so that an equal text left there earlier cannot pass the read-back.
    clipboard->clear();
    clipboard->setText(text);
    return clipboard->text() == text;
}

} // namespace vesko
