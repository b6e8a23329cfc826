#include "model/act_outbox.h"

#include <QSet>

namespace vesko {

void ActOutbox::enqueue(const QList<Item> &items)
{
    QSet<QString> queued;
    for (const Item &item : unsent)
        queued.insert(item.id);
    for (const Item &item : items) {
        if (!queued.contains(item.id))
            unsent.append(item);
    }
}

} // namespace vesko
