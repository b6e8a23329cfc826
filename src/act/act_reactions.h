#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The emoji a bubble can be given: six categories for the picker and six for the quick pill.
// An emoji may stand in several categories; each place is its own button.
class ActReactions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // [{title, emoji: [..]}], in the picker's order.
    Q_PROPERTY(QVariantList categories READ categoryList CONSTANT)
    Q_PROPERTY(QStringList quickSet READ quickSet CONSTANT)

public:
    using QObject::QObject;

    struct Category
    {
        QString title;
        QStringList emoji;
    };
    static const QList<Category> &catalogue();
    static QStringList quickSet();

    // "Remove ❤️" on the chosen button, else "React ❤️".
    Q_INVOKABLE static QString buttonName(const QString &emoji, bool selected);

private:
    static QVariantList categoryList();
};

} // namespace vesko
