#pragma once

#include "model/records.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace vesko {

// The industry rail's selection: every template, or those of one industry of the catalogue.
struct GalleryIndustryFilter
{
    std::optional<QString> industryId; // none: all templates

    static GalleryIndustryFilter all() { return {}; }
    static GalleryIndustryFilter industry(QString id) { return { std::move(id) }; }
    bool isAll() const { return !industryId.has_value(); }

    friend bool operator==(const GalleryIndustryFilter &, const GalleryIndustryFilter &) = default;
};

// The query as the ranking compares it: without white space at either end, in lower case.
QString normalisedGalleryQuery(const QString &query);

// Industry id to its label in lower case; the first industry of an id wins.
QHash<QString, QString> lowerCasedIndustryLabels(const TemplateIndex &index);

// How well one template matches a normalised, non-empty query: 100 for the name itself, 80 for
// a name that starts with it, 60 for a name that holds it, 40 for a description that holds it,
// 20 for an industry whose label holds it; none when nothing does. Letter case plays no part.
std::optional<int> templateSearchScore(const TemplateSummary &summary, const QString &query,
                                       const QHash<QString, QString> &industryLabels);

// The templates the gallery shows, in order: those of the chosen industry (or all), in the
// catalogue's order while the query is blank; else the matching ones, best score first and by
// name in the collator's order among equals, the catalogue's order kept where names compare
// equal. Pointers into `index`, valid while it is.
QList<const TemplateSummary *> galleryResults(const TemplateIndex &index,
                                              const GalleryIndustryFilter &filter,
                                              const QString &query, const QCollator &collator);

// The heading over the results: the query as typed (trimmed) in quotes, "All templates", or the
// chosen industry's label ("Templates" when the catalogue does not know it).
QString galleryResultsHeading(const QString &query, const GalleryIndustryFilter &filter,
                              const TemplateIndex *index);

// The label of the first industry with that id; the id itself when there is none.
QString galleryIndustryLabel(const TemplateIndex *index, const QString &industryId);

// Cards show their industry while all industries are shown or a search runs.
bool galleryShowsIndustryLabels(const QString &query, const GalleryIndustryFilter &filter);

// "1 template", "12 templates".
QString galleryTemplateCountText(qsizetype count);

// The header's " 12 templates across 6 industries." after the subtitle.
QString galleryCatalogueCountsText(const TemplateIndex &index);

// The collator the results are ordered by: the user's locale, letters before case.
QCollator galleryCollator();

} // namespace vesko
