#pragma once

#include "model/act_message.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace vesko {
class InfoDictionary;
}

// The texts made from a message's text: the reply bar's line and titles, and what sharing an
// assistant message sends.
namespace vesko::ActMessageText {

// Splits at every newline character (a CR LF pair is one); `maxSplits` < 0 means no limit.
QStringList splitOnNewlines(const QString &text, int maxSplits, bool omitEmpty);
// The quote on one line for the reply bar.
QString replyBarText(const QString &quote);
QString replyBarTitle(ActMessageRole role);
QString replyQuoteAccessibleName(ActMessageRole role, const QString &text);
// The link shared after an assistant message's text, on the build's website host.
QUrl shareUrl();
QUrl shareUrl(const InfoDictionary &bundle);
// The body of the "Email" choice: the text, a blank line and the link.
QUrl shareMailUrl(const QString &text);

} // namespace vesko::ActMessageText
