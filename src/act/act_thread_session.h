#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace vesko {

class ActThreadModel;

// What the Act thread screen holds: a new thread model for each screen, released when the screen
// goes. Releasing never cuts short a message the user already sent (see ActThreadModel::release).
class ActThreadSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::ActThreadModel *model READ model CONSTANT)

public:
    explicit ActThreadSession(QObject *parent = nullptr);
    ~ActThreadSession() override;

    ActThreadModel *model() const { return m_model; }

private:
    QPointer<ActThreadModel> m_model;
};

} // namespace vesko
