#include "templates/gallery_search.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace vesko {

QString normalisedGalleryQuery(const QString &query)
{
    return query.trimmed().toLower();
}

QHash<QString, QString> lowerCasedIndustryLabels(const TemplateIndex &index)
{
    QHash<QString, QString> labels;
    labels.reserve(index.industries.size());
    for (const TemplateIndustry &industry : index.industries) {
        if (!labels.contains(industry.id))
            labels.insert(industry.id, industry.label.toLower());
    }
    return labels;
}

std::optional<int> templateSearchScore(const TemplateSummary &summary, const QString &query,
                                       const QHash<QString, QString> &industryLabels)
{
    // Compared without regard to case rather than lower-cased copies: the same matches, without
    // two new strings per template per keystroke.
    if (summary.name.compare(query, Qt::CaseInsensitive) == 0)
        return 100;
    if (summary.name.startsWith(query, Qt::CaseInsensitive))
        return 80;
    if (summary.name.contains(query, Qt::CaseInsensitive))
        return 60;
    if (summary.description.contains(query, Qt::CaseInsensitive))
        return 40;
    if (const auto label = industryLabels.constFind(summary.industry);
        label != industryLabels.cend() && label->contains(query))
        return 20;
    return std::nullopt;
}

QList<const TemplateSummary *> galleryResults(const TemplateIndex &index,
                                              const GalleryIndustryFilter &filter,
                                              const QString &query, const QCollator &collator)
{
    const QString normalised = normalisedGalleryQuery(query);
    QList<const TemplateSummary *> results;
    if (normalised.isEmpty()) {
        for (const TemplateSummary &summary : index.templates) {
            if (filter.isAll() || summary.industry == *filter.industryId)
                results.append(&summary);
        }
        return results;
    }

    const QHash<QString, QString> labels = lowerCasedIndustryLabels(index);
    struct Scored
    {
        int score;
        const TemplateSummary *summary;
    };
    std::vector<Scored> scored;
    for (const TemplateSummary &summary : index.templates) {
        if (!filter.isAll() && summary.industry != *filter.industryId)
            continue;
        if (const auto score = templateSearchScore(summary, normalised, labels))
            scored.push_back({ *score, &summary });
    }
    std::stable_sort(scored.begin(), scored.end(), [&](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return collator.compare(a.summary->name, b.summary->name) < 0;
    });
    results.reserve(qsizetype(scored.size()));
    for (const Scored &entry : scored)
        results.append(entry.summary);
    return results;
}

QString galleryResultsHeading(const QString &query, const GalleryIndustryFilter &filter,
                              const TemplateIndex *index)
{
    const QString trimmed = query.trimmed();
    if (!trimmed.isEmpty())
        return QStringLiteral("Results for “") + trimmed + QStringLiteral("”");
    if (filter.isAll())
        return QStringLiteral("All templates");
    if (index) {
        for (const TemplateIndustry &industry : index->industries) {
            if (industry.id == *filter.industryId)
                return industry.label;
        }
    }
    return QStringLiteral("Templates");
}

QString galleryIndustryLabel(const TemplateIndex *index, const QString &industryId)
{
    if (index) {
        for (const TemplateIndustry &industry : index->industries) {
            if (industry.id == industryId)
                return industry.label;
        }
    }
    return industryId;
}

bool galleryShowsIndustryLabels(const QString &query, const GalleryIndustryFilter &filter)
{
    return filter.isAll() || !query.trimmed().isEmpty();
}

QString galleryTemplateCountText(qsizetype count)
{
    return QString::number(count)
        + (count == 1 ? QStringLiteral(" template") : QStringLiteral(" templates"));
}

QString galleryCatalogueCountsText(const TemplateIndex &index)
{
    return QStringLiteral(" ") + QString::number(index.templates.size())
        + QStringLiteral(" templates across ") + QString::number(index.industries.size())
        + QStringLiteral(" industries.");
}

QCollator galleryCollator()
{
    QCollator collator { QLocale() };
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setNumericMode(false);
    return collator;
}

} // namespace vesko
