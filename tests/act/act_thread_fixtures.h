#pragma once

#include "model/act_message.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <optional>

// Messages of a thread for the tests of its rows and menu: a user's or the assistant's, a
// minute after 15:00 UTC on one day.
namespace vesko::test::thread_fixtures {

using namespace Qt::StringLiterals;

inline QDateTime at(int minute)
{
    return QDateTime(QDate(2026, 3, 4), QTime(15, 0), QTimeZone::utc()).addSecs(minute * 60);
}

inline ActMessage message(const QString &id, ActMessageRole role, int minute,
                          const QString &text = {})
{
    ActMessage m;
    m.id = id;
    m.role = role;
    m.at = at(minute);
    m.text = text.isEmpty() ? id : text;
    return m;
}

inline ActMessage user(const QString &id, int minute, std::optional<ActReceipt> receipt = {})
{
    ActMessage m = message(id, ActMessageRole::user, minute);
    m.receipt = receipt;
    return m;
}

inline ActMessage vesko(const QString &id, int minute, const QString &text = {})
{
    ActMessage m = message(id, ActMessageRole::vesko, minute, text);
    m.serverId = id;
    return m;
}

inline ConversationAttachment photo(const QString &id)
{
    ConversationAttachment a;
    a.id = id;
    a.kind = ConversationAttachment::Kind::image;
    a.name = u"shot.jpg"_s;
    return a;
}

} // namespace vesko::test::thread_fixtures
