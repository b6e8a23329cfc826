#include "notes/editor_revisions.h"

#include "store/text_merge.h"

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
                                                  const std::optional<QString> &storeNow) const
{
    Decision decision;
    if (pageHoldsIt && !change.final) {
        // Taken only on the text agreed last, and only while the store still holds it: the
        // store's text is read as the change arrives, not when a view shows it.
        decision.verdict = change.revision == m_revision && storeNow == current().store
            ? Verdict::accept
            : Verdict::reject;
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
    return decision;
}

QString EditorRevisions::merged(const Agreed &base, const QString &markdown,
                                const std::optional<QString> &storeNow)
{
    if (!storeNow || storeNow == base.store)
        return markdown;
    return TextMerge::of(base.page, markdown, *storeNow).text;
}

int EditorRevisions::accept(const Change &change, const std::optional<QString> &storeAfter)
{
    took(change, storeAfter);
    return advance(change.markdown, storeAfter);
}

void EditorRevisions::took(const Change &change, const std::optional<QString> &storeAfter)
{
    // The page never goes back to an older revision of a document.
    if (m_agreed.contains(change.revision))
        forgetBefore(change.revision);
    m_latestOn.insert(change.revision, Agreed { change.markdown, storeAfter });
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
