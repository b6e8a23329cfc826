#include "act/act_message_text.h"

#include "model/conversation_formatting.h"
#include "platform/info_dictionary.h"

namespace vesko::ActMessageText {

using namespace Qt::StringLiterals;

namespace {

bool isNewline(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028
        || c == 0x2029;
}

} // namespace

QStringList splitOnNewlines(const QString &text, int maxSplits, bool omitEmpty)
{
    QStringList pieces;
    if (text.isEmpty())
        return omitEmpty ? pieces : QStringList { QString() };
    int splits = 0;
    qsizetype start = 0;
    qsizetype i = 0;
    auto add = [&](qsizetype end) {
        const QString piece = text.mid(start, end - start);
        if (!omitEmpty || !piece.isEmpty())
            pieces.append(piece);
    };
    while (i < text.size()) {
        const char32_t c = text[i].unicode();
        if (!isNewline(c) || (maxSplits >= 0 && splits >= maxSplits)) {
            ++i;
            continue;
        }
        // An empty piece does not count against the limit when it is omitted.
        const bool counts = !omitEmpty || i > start;
        add(i);
        const qsizetype width = (c == 0x0D && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        i += width;
        start = i;
        if (counts)
            ++splits;
    }
    add(text.size());
    return pieces;
}

QString replyBarText(const QString &quote)
{
    QString line = splitOnNewlines(quote, -1, true).join(u' ');
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && (line[from] == u' ' || line[from] == u'\t'))
        ++from;
    while (to > from && (line[to - 1] == u' ' || line[to - 1] == u'\t'))
        --to;
    return line.mid(from, to - from);
}

QString replyBarTitle(ActMessageRole role)
{
    return role == ActMessageRole::user ? u"Replying to yourself"_s : u"Replying to Vesko"_s;
}

QString replyQuoteAccessibleName(ActMessageRole role, const QString &text)
{
    return u"In reply to "_s + (role == ActMessageRole::user ? u"you"_s : u"Vesko"_s) + u": "_s
        + text;
}

QUrl shareUrl(const InfoDictionary &bundle)
{
    // The website the About page links to, not the service's API host; built as the About page
    // builds its links, so that a host with a port works the same in both.
    QUrl link(u"https://"_s + bundle.websiteHost() + u"/"_s, QUrl::StrictMode);
    link.setQuery(u"utm_source=mac_share&utm_medium=act_message"_s);
    return link;
}

QUrl shareUrl()
{
    static const QUrl url = shareUrl(InfoDictionary::main());
    return url;
}

QUrl shareMailUrl(const QString &text)
{
    const QString body = text + u"\n\n"_s + shareUrl().toString(QUrl::FullyEncoded);
    return QUrl(u"mailto:?body="_s + ConversationFormatting::mailQueryEncode(body));
}

} // namespace vesko::ActMessageText
