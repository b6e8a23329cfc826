#include "act/act_thread_session.h"

#include "act/act_thread_model.h"

#include <QQmlEngine>

namespace vesko {

ActThreadSession::ActThreadSession(QObject *parent)
    : QObject(parent)
    , m_model(new ActThreadModel())
{
    // The model may outlive the screen for a moment; QML's collector must never take it.
    QQmlEngine::setObjectOwnership(m_model, QQmlEngine::CppOwnership);
}

ActThreadSession::~ActThreadSession()
{
    if (m_model)
        m_model->release();
}

} // namespace vesko
