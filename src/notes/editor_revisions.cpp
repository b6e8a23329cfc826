#include "notes/editor_revisions.h"

#include "store/note_merge.h"

namespace vesko {

namespace {

// A page that sends nothing while the store moves on keeps every text since its own: enough
// for any page that keeps up, bounded for one that does not.
constexpr qsizetype kKeptRevisions = 256;

} // namespace

EditorRevisions::EditorRevisions(const QString &page, const std::optional<QString> &store)
{
    reset(page, store);
}

void EditorRevisions::reset(QString page, std::optional<QString> store)
{
    m_revision = 0;
    m_agreed.clear();
    m_latestOn.clear();
    m_agreed.insert(0, Agreed { std::move(page), std::move(store) });
}

EditorRevisions::Decision EditorRevisions::decide(const Change &change, bool pageHoldsIt,
                                                  const std::optional<QString> &storeNow,
                                                  bool mergeNow) const
{
    Decision decision;
    if (pageHoldsIt && !change.final) {
        // Taken only on the text agreed last, and only while the store still holds it as agreed
        // (read as the change arrives, not when a view shows it): taken over anything else, it
        // would write over lines the page never had.
        decision.verdict = change.revision == m_revision && storeNow == current().store
            ? Verdict::accept
            : Verdict::reject;
        if (decision.verdict == Verdict::accept)
            decision.written.text = change.markdown;
        return decision;
    }
    decision.verdict = Verdict::merge;
    if (change.unanswered && m_latestOn.contains(change.revision))
        decision.base = m_latestOn.value(change.revision);
    else if (m_agreed.contains(change.revision))
        decision.base = m_agreed.value(change.revision);
    else {
        decision.base = current();
        decision.baseKnown = false;
    }
    if (mergeNow)
        decision.written = merged(decision.base, change.markdown, storeNow);
    return decision;
}

QString EditorRevisions::Decision::toastText(const QString &field) const
{
    if (written.overlaps == 0 && written.linesLost == 0 && written.twoVersions == 0)
        return {};
    // Who moved the store's text (a sync, a tick in the hub, a merge of a save) is not known here.
    MergeReport report;
    report.kept.append(
        { field, written.linesLost, QString(), written.removalsUndone, written.twoVersions });
    return report.toastText(MergeReport::Lead::changedWhileEditing);
}

TextMerge EditorRevisions::merged(const Agreed &base, const QString &markdown,
                                  const std::optional<QString> &storeNow)
{
    // With no such note or tab there is nothing to merge into; the store's text not moved from
    // the one the change was made on takes the change as it is.
    if (!storeNow || storeNow == base.store || *storeNow == base.page)
        return TextMerge { markdown };
    return TextMerge::of(base.page, markdown, *storeNow);
}

int EditorRevisions::accept(const Change &change, const std::optional<QString> &storeAfter)
{
    took(change, change.markdown, storeAfter);
    return advance(change.markdown, storeAfter);
}

void EditorRevisions::took(const Change &change, const QString &written,
                           const std::optional<QString> &storeAfter)
{
    // The page never goes back to an older revision of a document.
    if (m_agreed.contains(change.revision))
        forgetBefore(change.revision);
    // What a later change holding this one was made on: the page's text, which the store holds
    // only when it took it as it was. A merge that brought other lines in left the store with
    // none of it, so that change is merged onto them, never written over them.
    m_latestOn.insert(
        change.revision,
        Agreed { change.markdown, written == change.markdown ? storeAfter : std::nullopt });
}

int EditorRevisions::advance(const QString &page, const std::optional<QString> &store)
{
    ++m_revision;
    m_agreed.insert(m_revision, Agreed { page, store });
    while (m_agreed.size() > kKeptRevisions)
        m_agreed.erase(m_agreed.begin());
    return m_revision;
}

void EditorRevisions::forgetBefore(int revision)
{
    m_agreed.erase(m_agreed.begin(), m_agreed.lowerBound(revision));
    m_latestOn.erase(m_latestOn.begin(), m_latestOn.lowerBound(revision));
}

} // namespace vesko
