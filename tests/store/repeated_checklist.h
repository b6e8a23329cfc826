#pragma once

#include <QString>
#include <QStringList>

namespace vesko::test {

// A long checklist of one template repeated: a title, then the same items under each room's
// heading, so that few of its lines are there once. Lines are counted from the title (0).
struct RepeatedChecklist
{
    static constexpr int kRooms = 3;
    static constexpr int kItems = 300;

    static QStringList lines()
    {
        QStringList lines { QStringLiteral("# Move-out checklist"), QString() };
        for (int room = 0; room < kRooms; ++room) {
            lines.append(QStringLiteral("## Room %1").arg(room + 1));
            for (int item = 0; item < kItems; ++item)
                lines.append(
                    QStringLiteral("- [ ] Check the fitting %1 and note its state").arg(item + 1));
            lines.append(QString());
        }
        return lines;
    }

    // The line of item `index` of room `room`, both from 0.
    static int item(int room, int index) { return 2 + room * (kItems + 2) + 1 + index; }
};

} // namespace vesko::test
