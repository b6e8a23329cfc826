#pragma once

#include "store/text_merge.h"

#include <QMap>
#include <QString>

#include <optional>

namespace vesko {

// What the editor page and the store agreed on for one document the page was given, revision by
// revision, and which way each edit of the page goes.
//
// The page sends one change at a time, tagged with the revision of the text it was made on. The
// store's text may move meanwhile (another device's lines merged in, a box ticked in the hub, a
// sync): the change is then not applied over it. While the page still holds the document it is
// refused, and the page lays its steps onto the store's new text and sends them again. A change
// the page cannot send again (its last word on a document it leaves, or before it goes, or one it
// could not lay onto the store's new text) is merged into the store's text, line by line, from the
// text it was made on; what of the store's text the merge could not keep, the user is told.
class EditorRevisions
{
public:
    // A text as the page held it, and that text as the store holds it: the store took it from the
    // page, or gave it to the page (the two may differ in form: a note's text left empty reads
    // back as its summary). None when the store holds no such text: no such note or tab, or a
    // merge brought in lines the page never had.
    struct Agreed
    {
        QString page;
        std::optional<QString> store;
        bool operator==(const Agreed &) const = default;
    };

    struct Change
    {
        int revision = -1;
        QString markdown;
        // The page's last word on the document: it will not send these steps again.
        bool final = false;
        // It also holds what the page sent on the same revision and has no answer for yet.
        bool unanswered = false;
    };

    enum class Verdict { accept, reject, merge };
    struct Decision
    {
        Verdict verdict = Verdict::reject;
        // For `merge`: the text the change was made on.
        Agreed base;
        // False when the change names a revision never agreed on: the base is then a guess.
        bool baseKnown = true;
        // For `accept` and `merge`: the text to write, and what the merge did (see `merged`).
        TextMerge written;

        // What the user is told of it, the edited text being `field` as a toast names it ("the
        // text", "the summary “Minutes”"): empty when everything of both sides was kept.
        QString toastText(const QString &field) const;
    };

    explicit EditorRevisions(const QString &page = {}, const std::optional<QString> &store = {});

    int revision() const { return m_revision; }
    const Agreed &current() const { return m_agreed.last(); }

    // Where a change of the page goes, the store's text being `storeNow` as it arrives.
    // `pageHoldsIt`: the page still holds this document and lays its steps onto a new text.
    // Without `mergeNow`, a change to be merged is left for the caller to merge (`written` stays
    // empty): texts too long for a frame are merged on a worker.
    Decision decide(const Change &change, bool pageHoldsIt, const std::optional<QString> &storeNow,
                    bool mergeNow = true) const;
    // The text to write for a change to be merged: the change laid, line by line, onto the
    // store's text now from the text it was made on, unless the store still holds that very
    // text. `overlaps` counts where both sides changed the same lines (the page's were kept),
    // `linesLost` the lines the store's side wrote since that are not in the result,
    // `twoVersions` the lines there in a version of each side.
    static TextMerge merged(const Agreed &base, const QString &markdown,
                            const std::optional<QString> &storeNow);

    // The change was applied as it is: the page's text and the store's agree on it at the next
    // revision, which is returned.
    int accept(const Change &change, const std::optional<QString> &storeAfter);
    // The change was merged into the store's text: `written` was written, which the store holds
    // as `storeAfter`.
    void took(const Change &change, const QString &written,
              const std::optional<QString> &storeAfter);
    // The store's text moved on, or a merge is answered: the page is to take `page`, which the
    // store holds as `store`. Returns the new revision.
    int advance(const QString &page, const std::optional<QString> &store);
    // Starts over at revision 0 (a page loaded afresh), `store` being `page` as the store holds
    // it (see Agreed). Taken by value: the text may be one of those let go here.
    void reset(QString page, std::optional<QString> store);

private:
    void forgetBefore(int revision);

    int m_revision = 0;
    // The texts agreed on by revision, from the oldest the page may still send on.
    QMap<int, Agreed> m_agreed;
    // For a revision, the latest change made on it that reached the store: what a change that
    // holds it was made on.
    QMap<int, Agreed> m_latestOn;
};

} // namespace vesko
