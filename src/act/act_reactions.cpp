#include "act/act_reactions.h"

namespace vesko {

using namespace Qt::StringLiterals;

// Code points as the catalogue lists them; a sequence such as U+2764 U+FE0F is one emoji.
const QList<ActReactions::Category> &ActReactions::catalogue()
{
    static const QList<Category> categories {
        { u"Frequently used"_s,
          { u"\U00002764\U0000FE0F"_s, u"\U0001F44D"_s, u"\U0001F602"_s, u"\U0001F525"_s,
            u"\U0001F64F"_s, u"\U0001F44F"_s, u"\U0001F389"_s, u"\U0001F4AF"_s, u"\U00002705"_s,
            u"\U0001F440"_s, u"\U0001F64C"_s, u"\U0001F91D"_s, u"\U0001F4AA"_s, u"\U0001F680"_s,
            u"\U00002728"_s, u"\U0001F60D"_s } },
        { u"Hearts"_s,
          { u"\U00002764\U0000FE0F"_s, u"\U0001F9E1"_s, u"\U0001F49B"_s, u"\U0001F49A"_s,
            u"\U0001F499"_s, u"\U0001FA75"_s, u"\U0001F49C"_s, u"\U0001F90D"_s, u"\U0001FA77"_s,
            u"\U0001F90E"_s, u"\U00002764\U0000FE0F\U0000200D\U0001F525"_s, u"\U0001F496"_s } },
        { u"Gestures"_s,
          { u"\U0001F44D"_s, u"\U0001F44E"_s, u"\U0001F44F"_s, u"\U0001F64C"_s, u"\U0001F64F"_s,
            u"\U0001F91D"_s, u"\U0001F44B"_s, u"\U0000270C\U0000FE0F"_s, u"\U0001F91E"_s,
            u"\U0001F44C"_s, u"\U0001FAF6"_s, u"\U0001F4AA"_s, u"\U0000270D\U0000FE0F"_s,
            u"\U0001FAE1"_s, u"\U0001F44A"_s, u"\U0001F919"_s } },
        { u"Celebration"_s,
          { u"\U0001F389"_s, u"\U0001F973"_s, u"\U0001F38A"_s, u"\U0001F382"_s, u"\U0001F37E"_s,
            u"\U0001F942"_s, u"\U0001F3C6"_s, u"\U0001F947"_s, u"\U00002B50"_s, u"\U0001F31F"_s,
            u"\U00002728"_s, u"\U0001F388"_s, u"\U0001F381"_s, u"\U0001F525"_s } },
        { u"Work"_s,
          { u"\U00002705"_s, u"\U0000274C"_s, u"\U000026A0\U0000FE0F"_s, u"\U0001F4CC"_s,
            u"\U0001F4DD"_s, u"\U0001F4C5"_s, u"\U000023F0"_s, u"\U0001F4C8"_s, u"\U0001F4CA"_s,
            u"\U0001F4BC"_s, u"\U0001F4A1"_s, u"\U0001F50D"_s, u"\U0001F4DE"_s,
            u"\U00002709\U0000FE0F"_s, u"\U0001F4AC"_s, u"\U0001F680"_s } },
        { u"Symbols"_s,
          { u"\U0001F4AF"_s, u"\U0000203C\U0000FE0F"_s, u"\U00002049\U0000FE0F"_s, u"\U00002753"_s,
            u"\U00002757"_s, u"\U00002714\U0000FE0F"_s } },
    };
    return categories;
}

QStringList ActReactions::quickSet()
{
    return { u"\U00002764\U0000FE0F"_s, u"\U0001F44D"_s,           u"\U0001F44E"_s,
             u"\U0001F602"_s,           u"\U0000203C\U0000FE0F"_s, u"\U00002753"_s };
}

QString ActReactions::buttonName(const QString &emoji, bool selected)
{
    return (selected ? u"Remove "_s : u"React "_s) + emoji;
}

QVariantList ActReactions::categoryList()
{
    QVariantList list;
    for (const Category &category : catalogue())
        list.append(QVariantMap { { u"title"_s, category.title }, { u"emoji"_s, category.emoji } });
    return list;
}

} // namespace vesko
