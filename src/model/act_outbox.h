#pragma once

#include "model/act_message.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesko {

// The user messages that still have to reach the agent, and the guard of the one request that
// carries them.
struct ActOutbox
{
    // One queued user message.
    struct Item
    {
        QString id; // the id of the ActMessage it sends
        QString text;
        std::optional<ActQuote> replyTo;
        QStringList attachments; // ids of uploaded attachments, in order

        friend bool operator==(const Item &, const Item &) = default;
    };

    QList<Item> unsent;
    bool inFlight = false;
    // Captured by a request when it starts; its events count only while this still matches.
    qint64 generation = 0;

    // Appends, in order, the items whose id is not queued yet (they are not compared with one
    // another).
    void enqueue(const QList<Item> &items);

    friend bool operator==(const ActOutbox &, const ActOutbox &) = default;
};

} // namespace vesko
