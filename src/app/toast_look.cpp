#include "app/toast_look.h"

#include <QRegularExpression>

namespace vesko {

bool toastLooksLikeError(const QString &text, bool markedError)
{
    if (markedError)
        return true;
    static const QRegularExpression failure(QStringLiteral("failed|error"),
                                            QRegularExpression::CaseInsensitiveOption);
    return failure.match(text).hasMatch();
}

} // namespace vesko
