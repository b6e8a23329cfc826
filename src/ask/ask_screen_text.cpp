#include "ask/ask_screen_text.h"

#include "design/font_cache.h"
#include "model/conversation_formatting.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vesko {

namespace AskScreenText {

QString shortened(const QString &label, int limit)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, label);
    int count = 0;
    qsizetype cut = -1;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        if (count == limit)
            cut = graphemes.position();
        if (count > limit)
            break;
    }
    if (count <= limit)
        return label;
    static const QRegularExpression trailing(QStringLiteral("[,.;:\\s]+$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QString head = label.left(std::max<qsizetype>(cut, 0));
    head.remove(trailing);
    return head + QStringLiteral("...");
}

QString scopeText(int scopedCount, const QString &meetingLabel, bool meetingsChosen,
                  const QString &participantLabel, bool participantsChosen,
                  const QString &dateRange)
{
    const QString separator = QStringLiteral(" \u2022 ");
    QString text = meetingsChosen
        ? shortened(meetingLabel, 24)
        : QStringLiteral("All Meetings (") + QString::number(scopedCount) + QLatin1Char(')');
    if (participantsChosen)
        text += separator + shortened(participantLabel, 18);
    return text + separator + shortened(dateRange, 18);
}

QString bubbleText(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    return result.replace(spaces, QStringLiteral(" "));
}

QString greeting(const QString &firstName)
{
    return QStringLiteral("Hi ") + firstName + QStringLiteral("! How can I help today?");
}

bool isSendable(const QString &query)
{
    return !query.trimmed().isEmpty();
}

QString placeholder(bool isDictating, bool isTranscribing, const QString &idle)
{
    if (isDictating)
        return QStringLiteral("Listening... speak now");
    if (isTranscribing)
        return QStringLiteral("Transcribing speech...");
    return idle;
}

QFont dropdownFont()
{
    const QFont font = variableFont(QStringLiteral("Inter-Regular"), 12.5, 400, 14);
    if (QFontInfo(font).family().contains(QLatin1String("Inter"), Qt::CaseInsensitive))
        return font;
    QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    system.setPointSizeF(12.5);
    return system;
}

double dropdownWidth(const QStringList &labels, bool hasCheckbox, double minWidth, double maxWidth,
                     const QFont &font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString &label : labels)
        widest = std::max(widest, std::ceil(metrics.horizontalAdvance(label) * 1.04));
    const double width = widest + (hasCheckbox ? 23 : 0) + 20;
    return std::min(std::max(width, minWidth), maxWidth);
}

HistoryStatus historyStatus(bool isLoading, bool hasError, bool hasItems, bool hasMatches)
{
    if (isLoading)
        return hasItems ? HistoryStatus::none : HistoryStatus::loading;
    if (!hasItems)
        return hasError ? HistoryStatus::none : HistoryStatus::empty;
    return hasMatches ? HistoryStatus::none : HistoryStatus::noMatch;
}

QString historyStatusText(HistoryStatus status, const QString &query)
{
    switch (status) {
    case HistoryStatus::loading:
        return QStringLiteral("Loading\u2026");
    case HistoryStatus::empty:
        return QStringLiteral("No saved chats yet.\nYour Ask conversations will appear here.");
    case HistoryStatus::noMatch:
        return QStringLiteral("No chats match \u201C") + query + QStringLiteral("\u201D.");
    case HistoryStatus::none:
        break;
    }
    return {};
}

double historyPanelWidth(double width)
{
    return std::max(0.0, std::min(width, 360.0));
}

double chatContentWidth(double width, bool compact)
{
    return std::clamp(width - (compact ? 28.0 : 48.0), 0.0, 780.0);
}

} // namespace AskScreenText

AskScreens *AskScreens::create(QQmlEngine *, QJSEngine *)
{
    return new AskScreens;
}

QString AskScreens::greeting(WorkspaceStore *store) const
{
    return AskScreenText::greeting(store ? ConversationFormatting::firstName(store->user())
                                         : QString());
}

double AskScreens::dropdownWidth(const QStringList &labels, bool hasCheckbox, double minWidth,
                                 double maxWidth) const
{
    return AskScreenText::dropdownWidth(labels, hasCheckbox, minWidth,
                                        maxWidth > 0 ? maxWidth
                                                     : std::numeric_limits<double>::infinity(),
                                        AskScreenText::dropdownFont());
}

QString AskScreens::shareBase(WorkspaceStore *store) const
{
    if (!store || !store->api())
        return {};
    QString base = store->api()->baseURL().toString();
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace vesko
