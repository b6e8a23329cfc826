#pragma once

#include "store/workspace_store.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <limits>

class QQmlEngine;
class QJSEngine;

namespace vesko {

// Texts and measures of the Ask tab's screens that do not belong to the tab model: how labels are
// cut, the scope line of the chat, dropdown widths, the history list's status line and the widths
// that follow the tab's size.
namespace AskScreenText {

// A label of at most `limit` user-perceived characters, whole; a longer one is cut there, loses
// a trailing run of ",.;:" and white space, and ends in "...".
QString shortened(const QString &label, int limit);
// "All Meetings (12) • Last 30 days", "Design review • Ana • All time".
QString scopeText(int scopedCount, const QString &meetingLabel, bool meetingsChosen,
                  const QString &participantLabel, bool participantsChosen,
                  const QString &dateRange);
// A question as its bubble shows it: every run of white space one space.
QString bubbleText(const QString &text);
// "Hi Ana! How can I help today?"
QString greeting(const QString &firstName);
bool isSendable(const QString &query);
// The composer's prompt: dictation's state first, then the screen's own prompt.
QString placeholder(bool isDictating, bool isTranscribing, const QString &idle);

// The widest label in `font` (each widened by 4 % and rounded up), plus 23 for a check box and
// 20 for the row's padding, kept within the bounds.
double dropdownWidth(const QStringList &labels, bool hasCheckbox, double minWidth,
                     double maxWidth = std::numeric_limits<double>::infinity(),
                     const QFont &font = {});
// The font dropdown widths are measured in; the system font when the bundled face is missing.
QFont dropdownFont();

// The history list's status line, when it has one. The error line shows apart, in place of the
// empty state; a reload over rows keeps the rows and shows no status.
enum class HistoryStatus { none, loading, empty, noMatch };
HistoryStatus historyStatus(bool isLoading, bool hasError, bool hasItems, bool hasMatches);
QString historyStatusText(HistoryStatus status, const QString &query);

inline constexpr double kCompactWidth = 768;
inline bool isCompact(double width)
{
    return width <= kCompactWidth;
}
double historyPanelWidth(double width);
// The conversation column: the width less an allowance, at most 780 and never below 0.
double chatContentWidth(double width, bool compact);

} // namespace AskScreenText

// The same for views.
class AskScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AskScreens *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString shortened(const QString &label, int limit) const
    {
        return AskScreenText::shortened(label, limit);
    }
    Q_INVOKABLE QString bubbleText(const QString &text) const
    {
        return AskScreenText::bubbleText(text);
    }
    Q_INVOKABLE QString greeting(vesko::WorkspaceStore *store) const;
    Q_INVOKABLE bool isSendable(const QString &query) const
    {
        return AskScreenText::isSendable(query);
    }
    Q_INVOKABLE QString placeholder(bool isDictating, bool isTranscribing,
                                    const QString &idle) const
    {
        return AskScreenText::placeholder(isDictating, isTranscribing, idle);
    }
    // maxWidth 0: no maximum.
    Q_INVOKABLE double dropdownWidth(const QStringList &labels, bool hasCheckbox, double minWidth,
                                     double maxWidth) const;
    Q_INVOKABLE bool isCompact(double width) const { return AskScreenText::isCompact(width); }
    Q_INVOKABLE double historyPanelWidth(double width) const
    {
        return AskScreenText::historyPanelWidth(width);
    }
    Q_INVOKABLE double chatContentWidth(double width, bool compact) const
    {
        return AskScreenText::chatContentWidth(width, compact);
    }
    // The share link's base: the service address without one trailing "/".
    Q_INVOKABLE QString shareBase(vesko::WorkspaceStore *store) const;
};

} // namespace vesko
