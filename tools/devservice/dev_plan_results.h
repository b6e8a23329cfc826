#pragma once

#include <QJsonObject>

namespace vesko::devservice {

// What carrying out an Act plan leaves behind, as the tools would report it: the outcome's label,
// confirmation and result links, and for tasks the created tasks written into the output (each
// with the tracker's own reference and address).
class DevPlanResults
{
public:
    // The done info of `output`, which gains what the tool created.
    QJsonObject carryOut(QJsonObject &output);

private:
    int m_nextTask = 1;
};

} // namespace vesko::devservice
