/*
 * Builds a text from a fixed list of terms and shows it through a replaceable callback or, failing
 * that, in a message box. The button title counts the same list, so both follow a change to it.
 * The callback slot is a single static, shared by the whole process.
 */
#include "settings/custom_dictionary.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>

namespace vesko {

QStringList CustomDictionary::terms()
{
    return { QStringLiteral("Vesko"), QStringLiteral("AI Pin"), QStringLiteral("Mobbin"),
             QStringLiteral("Tiptap") };
}

QString CustomDictionary::message()
{
    return QStringLiteral("Custom dictionary: ") + terms().join(QStringLiteral(", "));
}

QString CustomDictionary::buttonTitle() const
{
    return QStringLiteral("Edit Dictionary (%1 terms)").arg(terms().size());
}

std::function<void(const QString &, QWindow *)> &CustomDictionary::presenter()
{
    static std::function<void(const QString &, QWindow *)> present;
    return present;
}

void CustomDictionary::show(QWindow *parent)
{
    if (presenter()) {
        presenter()(message(), parent);
        return;
    }
    // The standard alert is a widget: only an application with widgets can show it.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    auto *alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Vesko"), message(),
                                  QMessageBox::Ok);
    // The alert has no parent and open() returns at once, so closing is what frees it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->open();
    // Only a shown widget is sure to have a window handle, so this follows open().
    if (parent && alert->windowHandle())
        alert->windowHandle()->setTransientParent(parent);
}

} // namespace vesko
