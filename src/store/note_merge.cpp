#include "store/note_merge.h"

#include "model/note_content.h"
#include "store/text_merge.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace vesko {

namespace {

const QString kMergedToast
    = QStringLiteral("This note was also edited on another device. Changes merged.");
const QString kTitle = QStringLiteral("the title");
const QString kText = QStringLiteral("the text");

QString summaryName(const NoteSummary &summary)
{
    return QStringLiteral("the summary \u201c%1\u201d").arg(summary.templateName);
}

QString itemName(const ActionItem &item)
{
    return QStringLiteral("the action item \u201c%1\u201d").arg(item.text);
}

// A task list line without its box: "- [x] Send notes" and "- [ ] Send notes" are one item.
std::optional<QString> taskKey(const QString &line)
{
    static const QRegularExpression task(QStringLiteral("^(\\s*[-*+]\\s+\\[)[ xX](\\].*)$"));
    const QRegularExpressionMatch match = task.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1) + match.captured(2);
}

// `other` with each task line that `kept` holds with the other mark (and not with this one)
// written as `kept` has it.
QString withMarksOf(const QString &other, const QString &kept)
{
    QHash<QString, QString> keptTasks;
    QSet<QString> keptLines;
    for (const QString &line : kept.split(u'\n')) {
        keptLines.insert(line);
        if (const std::optional<QString> key = taskKey(line); key && !keptTasks.contains(*key))
            keptTasks.insert(*key, line);
    }
    if (keptTasks.isEmpty())
        return other;
    QStringList lines = other.split(u'\n');
    for (QString &line : lines) {
        if (keptLines.contains(line))
            continue;
        if (const std::optional<QString> key = taskKey(line); key && keptTasks.contains(*key))
            line = keptTasks.value(*key);
    }
    return lines.join(u'\n');
}

// Where this side's text is kept whole over theirs with nothing to merge on: the lines of
// theirs, blank lines aside, that it lacks.
int theirsMissingFromOurs(const QString &ours, const QString &theirs)
{
    return TextMerge::theirLinesMissing(QString(), ours, theirs, ours);
}

template<typename Item> const Item *findById(const QList<Item> &list, const QString &id)
{
    const auto at
        = std::find_if(list.cbegin(), list.cend(), [&](const Item &item) { return item.id == id; });
    return at == list.cend() ? nullptr : &*at;
}

// The items of both sides by id, in the service's order with this side's new ones after: an item
// one side added is kept; one removed on one side is dropped unless the other side changed it
// meanwhile (`keptAgainstRemoval` hears of it when that other side is this one); an item both
// hold is what `both` makes of it, given its base copy or null.
template<typename Item, typename Both, typename KeptAgainstRemoval>
QList<Item> mergeById(const QList<Item> &local, const QList<Item> &base, const QList<Item> &remote,
                      const Both &both, const KeptAgainstRemoval &keptAgainstRemoval)
{
    QList<Item> merged;
    for (const Item &theirs : remote) {
        const Item *mine = findById(local, theirs.id);
        const Item *was = findById(base, theirs.id);
        if (!mine) {
            if (!was || *was != theirs)
                merged.append(theirs);
            continue;
        }
        merged.append(both(*mine, was, theirs));
    }
    for (const Item &mine : local) {
        if (findById(remote, mine.id))
            continue;
        const Item *was = findById(base, mine.id);
        if (!was) {
            merged.append(mine);
        } else if (mine != *was) {
            merged.append(mine);
            keptAgainstRemoval(mine);
        }
    }
    return merged;
}

// Summary tabs: each tab's text merged as the note's text is; where both changed a tab's other
// fields, the local ones.
QList<NoteSummary> mergeSummaries(const QList<NoteSummary> &local, const QList<NoteSummary> &base,
                                  const QList<NoteSummary> &remote, MergeReport *report)
{
    const auto keep = [&](const QString &field, int linesLost, const QString &id) {
        if (report)
            report->kept.append({ field, linesLost, id });
    };
    const auto both
        = [&](const NoteSummary &mine, const NoteSummary *was, const NoteSummary &theirs) {
              if (!was) {
                  if (mine != theirs)
                      keep(summaryName(mine), theirsMissingFromOurs(mine.content, theirs.content),
                           mine.id);
                  return mine;
              }
              NoteSummary tab = theirs;
              const TextMerge text = TextMerge::of(was->content, mine.content, theirs.content);
              tab.content = text.text;
              bool keptMine = text.overlaps > 0 || text.linesLost > 0 || text.twoVersions > 0;
              const auto field = [&](auto NoteSummary::*member) {
                  if (mine.*member == was->*member)
                      return;
                  keptMine = keptMine
                      || (theirs.*member != was->*member && theirs.*member != mine.*member);
                  tab.*member = mine.*member;
              };
              field(&NoteSummary::templateId);
              field(&NoteSummary::templateName);
              field(&NoteSummary::createdAt);
              if (keptMine && report) {
                  report->kept.append({ summaryName(tab), text.linesLost, tab.id,
                                        text.removalsUndone, text.twoVersions });
              }
              return tab;
          };
    return mergeById(local, base, remote, both,
                     [&](const NoteSummary &mine) { keep(summaryName(mine), 0, mine.id); });
}

// Action items: an item changed on one side only takes that change (a tick here and a tick of
// the next item there are both kept); where both changed one item differently, the local one.
QList<ActionItem> mergeActionItems(const QList<ActionItem> &local, const QList<ActionItem> &base,
                                   const QList<ActionItem> &remote, MergeReport *report)
{
    const auto keep = [&](const ActionItem &item) {
        if (report)
            report->kept.append({ itemName(item), 0 });
    };
    const auto both = [&](const ActionItem &mine, const ActionItem *was, const ActionItem &theirs) {
        if (was && mine == *was)
            return theirs;
        if ((was ? theirs != *was : true) && theirs != mine)
            keep(mine);
        return mine;
    };
    return mergeById(local, base, remote, both, keep);
}

// Their copy without what the summaries we asked for may have written into it since `before`:
// each tab rewritten as `before` had it, the main summary as it was, and as many tabs that
// `before` lacks as we asked to be added (the last ones: the service appends them).
Note withoutRequested(const Note &remote, const Note &before,
                      const QList<NoteMerge::SummaryRequest> &requested)
{
    using Kind = NoteMerge::SummaryRequest::Kind;
    Note stripped = remote;
    qsizetype added = 0;
    for (const NoteMerge::SummaryRequest &request : requested) {
        switch (request.kind) {
        case Kind::main:
            stripped.summary = before.summary;
            stripped.keyPoints = before.keyPoints;
            stripped.templateId = before.templateId;
            break;
        case Kind::tab:
            if (const NoteSummary *was = findById(before.summaries, request.summaryId)) {
                for (NoteSummary &tab : stripped.summaries) {
                    if (tab.id == request.summaryId)
                        tab = *was;
                }
            }
            break;
        case Kind::addedTab:
            ++added;
            break;
        }
    }
    for (qsizetype k = stripped.summaries.size() - 1; k >= 0 && added > 0; --k) {
        if (!findById(before.summaries, stripped.summaries.at(k).id)) {
            stripped.summaries.removeAt(k);
            --added;
        }
    }
    return stripped;
}

// Lines of `merged` that are not in every one of `versions`, blank lines aside: what a toast
// calls lines to check.
int linesToCheck(const QString &merged, const QList<QString> &versions)
{
    QHash<QString, int> toCheck;
    for (const QString &version : versions) {
        QHash<QString, int> missing;
        for (const QString &line : TextMerge::linesMissing(version, merged)) {
            if (!line.trimmed().isEmpty())
                ++missing[line];
        }
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            toCheck[it.key()] = std::max(toCheck.value(it.key()), it.value());
    }
    int lines = 0;
    for (const int count : std::as_const(toCheck))
        lines += count;
    return lines;
}

// The merge where nothing is known of what both sides share: no line of either text is taken for
// one the other side deleted, no tab or item for one the other side removed.
Note mergeKeepingBoth(const Note &local, const Note &remote, MergeReport *report)
{
    const auto undecide = [&](const QString &field, int lines, bool bothKept) {
        if (report)
            report->undecided.append({ field, lines, bothKept });
    };
    if (report)
        report->historyLost = true;
    const auto bothTexts = [&](const QString &ours, const QString &theirs, const QString &field) {
        if (ours == theirs)
            return ours;
        const QString text = TextMerge::keepingBoth(ours, theirs).text;
        undecide(field, linesToCheck(text, { ours, theirs }), true);
        return text;
    };

    Note merged = remote;
    merged.summary = local.summary;
    merged.content = local.content;
    if (local.content != remote.content && (local.content || remote.content)) {
        merged.content = bothTexts(local.content.value_or(QString()),
                                   remote.content.value_or(QString()), kText);
        const QString preview = NoteContent::notePreviewText(*merged.content, QString());
        if (!preview.isEmpty())
            merged.summary = preview;
    }

    merged.summaries.clear();
    for (const NoteSummary &theirs : remote.summaries) {
        const NoteSummary *mine = findById(local.summaries, theirs.id);
        if (!mine) {
            merged.summaries.append(theirs);
            undecide(summaryName(theirs), 0, true);
            continue;
        }
        NoteSummary tab = *mine;
        if (mine->content != theirs.content)
            tab.content = bothTexts(mine->content, theirs.content, summaryName(*mine));
        else if (*mine != theirs)
            undecide(summaryName(*mine), 0, false); // its name or template: one value, ours
        merged.summaries.append(tab);
    }
    for (const NoteSummary &mine : local.summaries) {
        if (findById(remote.summaries, mine.id))
            continue;
        merged.summaries.append(mine);
        undecide(summaryName(mine), 0, true);
    }

    if (local.actionItems != remote.actionItems) {
        bool oneSide = false;
        merged.actionItems = mergeById(
            local.actionItems, QList<ActionItem>(), remote.actionItems,
            [&](const ActionItem &mine, const ActionItem *, const ActionItem &theirs) {
                if (mine != theirs)
                    undecide(itemName(mine), 0, false);
                return mine;
            },
            [](const ActionItem &) {});
        for (const ActionItem &item : std::as_const(merged.actionItems)) {
            oneSide = oneSide || !findById(local.actionItems, item.id)
                || !findById(remote.actionItems, item.id);
        }
        if (oneSide)
            undecide(QStringLiteral("the action items"), 0, true);
    }
    const auto ours = [&](auto Note::*member, const QString &field) {
        if (local.*member != remote.*member)
            undecide(field, 0, false);
        merged.*member = local.*member;
    };
    ours(&Note::title, kTitle);
    ours(&Note::transcript, QStringLiteral("the transcript"));
    ours(&Note::speakers, QStringLiteral("the speakers"));
    ours(&Note::tags, QStringLiteral("the tags"));
    ours(&Note::isFavourite, QStringLiteral("the favourite mark"));
    merged.processingMode = local.processingMode;
    return merged;
}

} // namespace

QString MergeReport::toastText(Lead lead) const
{
    QString text;
    switch (lead) {
    case Lead::anotherDevice:
        text = QStringLiteral("This note was also edited on another device.");
        break;
    case Lead::changedWhileEditing:
        text = QStringLiteral("This note changed while you were editing it.");
        break;
    case Lead::none:
        break;
    }
    if (isEmpty())
        return text.isEmpty() ? text : text + QStringLiteral(" Changes merged.");
    if (!kept.isEmpty()) {
        QStringList fields;
        for (const Kept &field : kept) {
            QStringList counts;
            if (field.linesLost > 0)
                counts.append(QStringLiteral("%1 of their lines not kept").arg(field.linesLost));
            if (field.linesBack == 1)
                counts.append(QStringLiteral("1 line they deleted is back"));
            else if (field.linesBack > 1)
                counts.append(
                    QStringLiteral("%1 lines they deleted are back").arg(field.linesBack));
            if (field.linesToCheck == 1)
                counts.append(QStringLiteral("1 line to check"));
            else if (field.linesToCheck > 1)
                counts.append(QStringLiteral("%1 lines to check").arg(field.linesToCheck));
            fields.append(counts.isEmpty() ? field.field
                                           : QStringLiteral("%1 (%2)").arg(
                                               field.field, counts.join(QStringLiteral("; "))));
        }
        text += (withoutBase ? QStringLiteral(" With no earlier version to merge on, your version "
                                              "was kept: %1.")
                             : QStringLiteral(" Where you both changed the same lines, your "
                                              "version was kept: %1."))
                    .arg(fields.join(QStringLiteral(", ")));
    }
    if (!undecided.isEmpty()) {
        QStringList both;
        QStringList yours;
        for (const Undecided &field : undecided) {
            QStringList counts;
            if (field.bothKept && field.lines == 1)
                counts.append(QStringLiteral("1 line to check"));
            else if (field.bothKept && field.lines > 1)
                counts.append(QStringLiteral("%1 lines to check").arg(field.lines));
            if (field.linesMaybeBack == 1)
                counts.append(QStringLiteral("1 line they may have deleted is back"));
            else if (field.linesMaybeBack > 1)
                counts.append(QStringLiteral("%1 lines they may have deleted are back")
                                  .arg(field.linesMaybeBack));
            const QString named = counts.isEmpty()
                ? field.field
                : QStringLiteral("%1 (%2)").arg(field.field, counts.join(QStringLiteral("; ")));
            (field.bothKept ? both : yours).append(named);
        }
        if (historyLost)
            text += QStringLiteral(" The copy this edit was made on could not be read on this "
                                   "computer, so ");
        else
            text += QStringLiteral(" It is not known whether an earlier save of yours arrived, "
                                   "so ");
        if (!both.isEmpty())
            text += (historyLost ? QStringLiteral("both versions were kept where they differ: %1")
                                 : QStringLiteral("both versions were kept where that matters: %1"))
                        .arg(both.join(QStringLiteral(", ")));
        if (!both.isEmpty() && !yours.isEmpty())
            text += QStringLiteral("; ");
        if (!yours.isEmpty())
            text += QStringLiteral("your version was kept: %1")
                        .arg(yours.join(QStringLiteral(", ")));
        text += u'.';
    }
    return text.trimmed();
}

namespace NoteMerge {

bool sameEditableFields(const Note &a, const Note &b)
{
    return a.title == b.title && a.content == b.content && a.summary == b.summary
        && a.summaries == b.summaries && a.actionItems == b.actionItems
        && a.transcript == b.transcript && a.speakers == b.speakers && a.tags == b.tags
        && a.isFavourite == b.isFavourite;
}

bool changedElsewhere(const Note &local, const std::optional<Note> &base, const Note &remote)
{
    if (!base)
        return !sameEditableFields(local, remote);
    const Note &b = *base;
    const auto moved = [](const auto &r, const auto &b, const auto &l) { return r != b && r != l; };
    return moved(remote.title, b.title, local.title)
        || moved(remote.content, b.content, local.content)
        || moved(remote.summaries, b.summaries, local.summaries)
        || moved(remote.actionItems, b.actionItems, local.actionItems)
        || moved(remote.transcript, b.transcript, local.transcript)
        || moved(remote.speakers, b.speakers, local.speakers)
        || moved(remote.tags, b.tags, local.tags)
        || moved(remote.isFavourite, b.isFavourite, local.isFavourite);
}

bool changedByAnother(const Note &local, const MergeBase &base, const Note &remote,
                      const QList<SummaryRequest> &requested)
{
    // With what both sides shared lost, a difference may as well be a write of ours whose answer
    // never came: nobody else is named.
    if (base.keepsBoth())
        return false;
    // The service counts its writes: of those after the base, at most one per version our
    // undecided writes were made on, and one per summary we asked for, can be ours. More than
    // that is another writer's, whatever the text shows (they may have removed what our write
    // added).
    if ((!base.isCertain() || !requested.isEmpty()) && remote.version && base.base
        && base.base->version) {
        QSet<qint64> ours;
        for (const Note &write : base.undecided) {
            if (write.version && *write.version >= *base.base->version)
                ours.insert(*write.version);
        }
        if (*remote.version - *base.base->version > ours.size() + requested.size())
            return true;
    }
    const Note theirs = requested.isEmpty()
        ? remote
        : withoutRequested(remote, base.base.value_or(local), requested);
    const auto movedFrom = [&](const std::optional<Note> &from) {
        return !(from && sameEditableFields(*from, theirs))
            && changedElsewhere(local, from, theirs);
    };
    if (base.isCertain())
        return movedFrom(base.base);
    return movedFrom(base.base)
        && std::all_of(base.undecided.cbegin(), base.undecided.cend(),
                       [&](const Note &write) { return movedFrom(write); });
}

Note mergeNoteVersions(const Note &local, const std::optional<Note> &base, const Note &remote,
                       MergeReport *report)
{
    const auto keep = [&](const QString &field, int linesLost) {
        if (report)
            report->kept.append({ field, linesLost });
    };
    if (!base) {
        // Nothing to merge on: this side's note is kept whole, and whatever of the service's
        // copy differs is named.
        Note merged = local;
        merged.version = remote.version;
        merged.updatedAt = remote.updatedAt;
        if (report)
            report->withoutBase = true;
        if (local.title != remote.title)
            keep(kTitle, 0);
        if (local.content != remote.content)
            keep(kText,
                 theirsMissingFromOurs(local.content.value_or(QString()),
                                       remote.content.value_or(QString())));
        for (const NoteSummary &theirs : remote.summaries) {
            const NoteSummary *mine = findById(local.summaries, theirs.id);
            if (!mine || *mine != theirs) {
                if (report)
                    report->kept.append(
                        { summaryName(theirs),
                          theirsMissingFromOurs(mine ? mine->content : QString(), theirs.content),
                          theirs.id });
            }
        }
        if (local.actionItems != remote.actionItems)
            keep(QStringLiteral("the action items"), 0);
        if (local.transcript != remote.transcript)
            keep(QStringLiteral("the transcript"), 0);
        if (local.speakers != remote.speakers)
            keep(QStringLiteral("the speakers"), 0);
        if (local.tags != remote.tags)
            keep(QStringLiteral("the tags"), 0);
        if (local.isFavourite != remote.isFavourite)
            keep(QStringLiteral("the favourite mark"), 0);
        return merged;
    }
    const Note &b = *base;
    Note merged = remote;
    // A field both sides changed, to different values: the local one, and the user hears of it.
    const auto take = [&](auto Note::*member, const QString &field) {
        if (local.*member == b.*member)
            return;
        if (remote.*member != b.*member && remote.*member != local.*member)
            keep(field, 0);
        merged.*member = local.*member;
    };
    take(&Note::title, kTitle);
    if (local.content != b.content) {
        merged.content = local.content;
        merged.summary = local.summary;
        if (remote.content != b.content && remote.content != local.content) {
            if (local.content && remote.content && b.content) {
                // Both sides wrote into the text: their lines are merged, and only lines both
                // changed fall back to the local side.
                const TextMerge text = TextMerge::of(*b.content, *local.content, *remote.content);
                merged.content = text.text;
                const QString preview = NoteContent::notePreviewText(text.text, QString());
                if (!preview.isEmpty())
                    merged.summary = preview;
                if ((text.overlaps > 0 || text.linesLost > 0 || text.twoVersions > 0) && report)
                    report->kept.append({ kText, text.linesLost, QString(), text.removalsUndone,
                                          text.twoVersions });
            } else {
                const QString ours = local.content.value_or(QString());
                keep(kText,
                     TextMerge::theirLinesMissing(b.content.value_or(QString()), ours,
                                                  remote.content.value_or(QString()), ours));
            }
        }
    }
    if (local.summaries != b.summaries) {
        merged.summaries = remote.summaries == b.summaries
            ? local.summaries
            : mergeSummaries(local.summaries, b.summaries, remote.summaries, report);
    }
    if (local.actionItems != b.actionItems) {
        merged.actionItems = remote.actionItems == b.actionItems
            ? local.actionItems
            : mergeActionItems(local.actionItems, b.actionItems, remote.actionItems, report);
    }
    take(&Note::transcript, QStringLiteral("the transcript"));
    take(&Note::speakers, QStringLiteral("the speakers"));
    take(&Note::tags, QStringLiteral("the tags"));
    take(&Note::isFavourite, QStringLiteral("the favourite mark"));
    merged.processingMode = local.processingMode;
    return merged;
}

MergeBase chooseMergeBase(const std::optional<Note> &confirmed, const QList<Note> &rebasedOnto,
                          const QList<Note> &writes, const QList<Note> &seen, const Note &remote)
{
    // The service holds exactly what one of our writes sent: whatever happened between, that is
    // what both sides share now.
    for (qsizetype k = writes.size() - 1; k >= 0; --k) {
        if (sameEditableFields(writes.at(k), remote)) {
            Note held = writes.at(k);
            held.version = remote.version;
            return { held, {} };
        }
    }

    // Copies the service is known to have held, as far as they go up to its copy now.
    QList<Note> known = seen;
    known.append(rebasedOnto);
    if (confirmed)
        known.append(*confirmed);
    known.append(remote);
    const auto copyAt = [&](qint64 version) -> const Note * {
        const auto at = std::find_if(known.cbegin(), known.cend(),
                                     [&](const Note &copy) { return copy.version == version; });
        return at == known.cend() ? nullptr : &*at;
    };

    // Common ground: what this side's text was made on or merged onto, and each write of ours
    // that a copy of its version shows arrived.
    QList<Note> common = rebasedOnto;
    if (confirmed)
        common.prepend(*confirmed);
    QList<Note> unknown;
    for (const Note &write : writes) {
        if (!write.version)
            continue; // sent with no version to be refused on: it cannot be what the conflict is
        const qint64 slot = *write.version + 1;
        if (const Note *copy = copyAt(slot)) {
            if (sameEditableFields(*copy, write)) {
                Note held = write;
                held.version = slot;
                common.append(held);
            }
            continue;
        }
        if (remote.version && *remote.version < slot)
            continue;
        unknown.append(write);
    }
    common.erase(std::remove_if(common.begin(), common.end(),
                                [&](const Note &copy) {
                                    return remote.version && copy.version
                                        && *copy.version > *remote.version;
                                }),
                 common.end());

    MergeBase choice;
    const auto newest
        = std::max_element(common.cbegin(), common.cend(), [](const Note &a, const Note &b) {
              return a.version.value_or(-1) < b.version.value_or(-1);
          });
    if (newest != common.cend())
        choice.base = *newest;
    const qint64 baseVersion = choice.base ? choice.base->version.value_or(-1) : -1;
    for (const Note &write : std::as_const(unknown)) {
        if (*write.version + 1 <= baseVersion)
            continue; // had it arrived, the base would hold it already
        const bool twin
            = std::any_of(choice.undecided.cbegin(), choice.undecided.cend(),
                          [&](const Note &other) { return sameEditableFields(other, write); });
        if (!twin)
            choice.undecided.append(write);
    }
    return choice;
}

bool isQuick(const Note &local, const MergeBase &base, const Note &remote)
{
    TextMerge::Work work;
    const auto addTexts = [&](const Note &note, qsizetype times) {
        work.add(note.content.value_or(QString()), times);
        for (const NoteSummary &tab : note.summaries)
            work.add(tab.content, times);
    };
    const qsizetype merges = 1 + base.undecided.size();
    addTexts(local, merges);
    addTexts(remote, merges);
    if (base.base)
        addTexts(*base.base, 1);
    for (const Note &write : base.undecided)
        addTexts(write, 1);
    // Past these the texts go to a worker whatever their shape, and are not read further here.
    if (!work.isQuick())
        return false;
    // The merges of the text and of each summary both sides hold, on each copy merged on; where
    // the merge cannot decide, the texts of its outcomes are laid side by side as well.
    const auto addMerges = [&](const Note &on) {
        work.addMerge(on.content.value_or(QString()), local.content.value_or(QString()),
                      remote.content.value_or(QString()));
        for (const NoteSummary &tab : on.summaries) {
            const NoteSummary *mine = findById(local.summaries, tab.id);
            const NoteSummary *theirs = findById(remote.summaries, tab.id);
            if (mine && theirs)
                work.addMerge(tab.content, mine->content, theirs->content);
        }
    };
    if (base.base)
        addMerges(*base.base);
    for (const Note &write : base.undecided) {
        addMerges(write);
        work.addSearch(local.content.value_or(QString()), remote.content.value_or(QString()));
    }
    return work.isQuick();
}

QFuture<std::pair<Note, MergeReport>> mergeOnBaseOnAWorker(Note local, MergeBase base, Note remote)
{
    return QtConcurrent::run(
        [local = std::move(local), base = std::move(base), remote = std::move(remote)] {
            MergeReport made;
            Note merged = mergeOnBase(local, base, remote, &made);
            return std::pair { std::move(merged), std::move(made) };
        });
}

Note mergeOnBase(const Note &local, const MergeBase &base, const Note &remote, MergeReport *report)
{
    if (base.keepsBoth())
        return mergeKeepingBoth(local, remote, report);
    Note merged = mergeNoteVersions(local, base.base, remote, report);
    if (base.isCertain())
        return merged;

    // Had one of the undecided writes arrived, the merge would come out as it does on that
    // write. What differs is kept from every outcome: lines of text once each, other fields as
    // this side's outcome has them; the user is told which.
    QList<Note> outcomes;
    QList<MergeReport> outcomeReports;
    for (const Note &write : base.undecided) {
        outcomeReports.append(MergeReport {});
        outcomes.append(mergeNoteVersions(local, write, remote, &outcomeReports.last()));
    }
    const auto undecide = [&](const QString &field, int lines, bool bothKept) {
        if (report)
            report->undecided.append({ field, lines, bothKept });
    };
    // The text with the lines of every version once each, and how many of its lines are not in
    // every version. A task line that differs from one of `kept` in its mark alone is that item
    // ticked one way or the other, not a second item: the box stays as `kept` has it, as the
    // action items do.
    const auto keptText = [](const QString &kept, const QList<QString> &others) {
        TextMerge all;
        all.text = kept;
        for (const QString &other : others)
            all.text = TextMerge::keepingBoth(all.text, withMarksOf(other, kept)).text;
        QHash<QString, int> toCheck;
        for (const QString &version : QList<QString> { kept } + others) {
            QHash<QString, int> missing;
            for (const QString &line : TextMerge::linesMissing(
                     version == kept ? version : withMarksOf(version, kept), all.text)) {
                // Blank lines only part paragraphs: nothing there to check.
                if (!line.trimmed().isEmpty())
                    ++missing[line];
            }
            for (auto it = missing.cbegin(); it != missing.cend(); ++it)
                toCheck[it.key()] = std::max(toCheck.value(it.key()), it.value());
        }
        for (const int lines : std::as_const(toCheck))
            all.undecided += lines;
        return all;
    };

    if (merged.content) {
        QList<QString> others;
        for (const Note &outcome : std::as_const(outcomes)) {
            if (outcome.content != merged.content)
                others.append(outcome.content.value_or(QString()));
        }
        if (!others.isEmpty()) {
            const TextMerge text = keptText(*merged.content, others);
            merged.content = text.text;
            const QString preview = NoteContent::notePreviewText(text.text, QString());
            if (!preview.isEmpty())
                merged.summary = preview;
            // Outcomes that differ in the order of their lines alone leave nothing to check.
            if (text.undecided > 0)
                undecide(kText, text.undecided, true);
        }
    }
    for (NoteSummary &tab : merged.summaries) {
        QList<QString> others;
        bool differs = false;
        for (const Note &outcome : std::as_const(outcomes)) {
            const NoteSummary *theirs = findById(outcome.summaries, tab.id);
            if (theirs && theirs->content != tab.content)
                others.append(theirs->content);
            differs = differs || !theirs || *theirs != tab;
        }
        if (!others.isEmpty()) {
            const TextMerge text = keptText(tab.content, others);
            tab.content = text.text;
            if (text.undecided > 0)
                undecide(summaryName(tab), text.undecided, true);
        } else if (differs) {
            // Its name or template: one value only, this side's.
            undecide(summaryName(tab), 0, false);
        }
    }
    // A tab some outcome keeps and this one does not: kept too.
    for (const Note &outcome : std::as_const(outcomes)) {
        for (const NoteSummary &tab : outcome.summaries) {
            if (findById(merged.summaries, tab.id))
                continue;
            merged.summaries.append(tab);
            undecide(summaryName(tab), 0, true);
        }
    }
    // Fields that hold one value: this side's outcome is kept, and the user is told so.
    const auto field = [&](auto Note::*member, const QString &name) {
        const bool differs
            = std::any_of(outcomes.cbegin(), outcomes.cend(),
                          [&](const Note &outcome) { return outcome.*member != merged.*member; });
        if (differs)
            undecide(name, 0, false);
    };
    field(&Note::title, kTitle);
    field(&Note::actionItems, QStringLiteral("the action items"));
    field(&Note::transcript, QStringLiteral("the transcript"));
    field(&Note::speakers, QStringLiteral("the speakers"));
    field(&Note::tags, QStringLiteral("the tags"));
    field(&Note::isFavourite, QStringLiteral("the favourite mark"));
    if (!report)
        return merged;

    // Lines they deleted, as one merge or another says, are known to be so only as far as every
    // outcome says so (had a write of ours arrived, they may have changed such a line, not deleted
    // it, or deleted one the base does not hold): the rest are lines they may have deleted, told
    // with what could not be decided. A field is not named twice there.
    const auto mayBeBack = [&](const QString &field, int lines) {
        const auto undecided
            = std::find_if(report->undecided.begin(), report->undecided.end(),
                           [&](const auto &entry) { return entry.field == field; });
        if (undecided != report->undecided.end())
            undecided->linesMaybeBack = std::max(undecided->linesMaybeBack, lines);
        else
            report->undecided.append({ field, 0, false, lines });
    };
    for (MergeReport::Kept &kept : report->kept) {
        int certain = kept.linesBack;
        for (const MergeReport &made : std::as_const(outcomeReports)) {
            const auto same
                = std::find_if(made.kept.cbegin(), made.kept.cend(),
                               [&](const auto &entry) { return entry.field == kept.field; });
            certain = std::min(certain, same == made.kept.cend() ? 0 : same->linesBack);
        }
        if (certain < kept.linesBack)
            mayBeBack(kept.field, kept.linesBack - certain);
        kept.linesBack = certain;
    }
    // Where an outcome kept this side's version over a change of the other side (they removed a
    // line the user edited since), the same text may have undone that change: the user hears of
    // it, also when every outcome comes to the same text.
    for (const MergeReport &made : std::as_const(outcomeReports)) {
        for (const MergeReport::Kept &kept : made.kept) {
            const auto named = [&](const auto &entry) { return entry.field == kept.field; };
            const auto known = std::find_if(report->kept.cbegin(), report->kept.cend(), named);
            const bool told = known != report->kept.cend()
                || std::any_of(report->undecided.cbegin(), report->undecided.cend(), named);
            const int certain = known == report->kept.cend() ? 0 : known->linesBack;
            if (kept.linesBack > certain)
                mayBeBack(kept.field, kept.linesBack - certain);
            if (told)
                continue;
            MergeReport::Kept keptToo = kept;
            keptToo.linesBack = 0;
            report->kept.append(keptToo);
        }
    }
    // What of the other side's lines is missing is counted on the text kept in the end, which
    // holds the lines of every outcome: a line there is no line lost. Lines one of the undecided
    // writes holds may be this side's own.
    QStringList ourContents;
    for (const Note &write : base.undecided)
        ourContents.append(write.content.value_or(QString()));
    for (qsizetype k = report->kept.size() - 1; k >= 0; --k) {
        MergeReport::Kept &kept = report->kept[k];
        // A field of one value that could not be decided is told once, as this side's kept.
        if (std::any_of(report->undecided.cbegin(), report->undecided.cend(),
                        [&](const auto &entry) {
                            return entry.field == kept.field && !entry.bothKept
                                && entry.linesMaybeBack == 0;
                        })) {
            report->kept.removeAt(k);
            continue;
        }
        const QString *text = nullptr; // the field's text as kept
        if (kept.field == kText) {
            if (!base.base || !merged.content)
                continue;
            text = &*merged.content;
            kept.linesLost = TextMerge::theirLinesMissing(
                base.base->content.value_or(QString()), local.content.value_or(QString()),
                remote.content.value_or(QString()), *merged.content, ourContents);
        } else if (!kept.summaryId.isEmpty()) {
            const NoteSummary *now = findById(merged.summaries, kept.summaryId);
            const NoteSummary *theirs = findById(remote.summaries, kept.summaryId);
            if (!now || !theirs)
                continue;
            const NoteSummary *was
                = base.base ? findById(base.base->summaries, kept.summaryId) : nullptr;
            QStringList ours;
            for (const Note &write : base.undecided) {
                if (const NoteSummary *tab = findById(write.summaries, kept.summaryId))
                    ours.append(tab->content);
            }
            const NoteSummary *mine = findById(local.summaries, kept.summaryId);
            text = &now->content;
            kept.linesLost = TextMerge::theirLinesMissing(was ? was->content : QString(),
                                                          mine ? mine->content : QString(),
                                                          theirs->content, now->content, ours);
        } else {
            continue;
        }
        // Lines there in a version of each side are lines of the text kept from every outcome as
        // well, which the lines to check of what could not be decided may count already: they
        // are told once, there, and never as more lines than that text holds.
        const auto bothKept = std::find_if(
            report->undecided.begin(), report->undecided.end(), [&](const auto &entry) {
                return entry.field == kept.field && entry.bothKept && entry.lines > 0;
            });
        if (bothKept != report->undecided.end() && kept.linesToCheck > 0) {
            const QStringList lines = text->split(u'\n');
            const int held
                = int(std::count_if(lines.cbegin(), lines.cend(),
                                    [](const QString &line) { return !line.trimmed().isEmpty(); }));
            bothKept->lines = std::min(bothKept->lines + kept.linesToCheck, held);
            kept.linesToCheck = 0;
        }
        // Nothing of theirs is missing, and no removal of theirs was undone for certain: that
        // field is told with what could not be decided, not as a version kept over theirs.
        const bool undecided
            = std::any_of(report->undecided.cbegin(), report->undecided.cend(),
                          [&](const auto &entry) { return entry.field == kept.field; });
        if (kept.linesLost == 0 && undecided && kept.linesBack == 0 && kept.linesToCheck == 0)
            report->kept.removeAt(k);
    }
    return merged;
}

} // namespace NoteMerge

} // namespace vesko
