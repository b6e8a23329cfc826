#include "templates/template_gallery_model.h"

#include "service/service_outcome.h"
#include "templates/gallery_layout.h"

namespace vesko {

namespace {

const QString kApplyFailed = QStringLiteral("Could not apply this template.");

} // namespace

TemplateGalleryModel::TemplateGalleryModel(QObject *parent)
    : QObject(parent)
    , m_collator(galleryCollator())
{
}

TemplateGalleryModel::~TemplateGalleryModel() = default;

void TemplateGalleryModel::setStore(WorkspaceStore *store)
{
    if (m_store == store)
        return;
    disconnect(m_catalogueConnection);
    m_store = store;
    if (m_store) {
        m_catalogueConnection
            = connect(m_store, &WorkspaceStore::templateIndexChanged, this, [this] {
                  refreshRail();
                  refreshResults();
                  Q_EMIT catalogueChanged();
              });
    }
    storeDidChange();
    Q_EMIT storeChanged();
    refreshRail();
    refreshResults();
    Q_EMIT catalogueChanged();
    refreshDetail();
    if (m_started) {
        loadIndexIfNeeded();
        loadDetailIfNeeded();
    }
}

void TemplateGalleryModel::setConfiguration(TemplateGalleryConfiguration configuration)
{
    if (m_configuration == configuration)
        return;
    m_configuration = std::move(configuration);
    Q_EMIT configurationChanged();
    setApplyError(std::nullopt);
    setSelectedId(m_configuration.activeTemplateId);
    refreshCards();
    refreshDetail();
}

const TemplateIndex *TemplateGalleryModel::catalogue() const
{
    if (!m_store || !m_store->templateIndex())
        return nullptr;
    return &*m_store->templateIndex();
}

QString TemplateGalleryModel::catalogueCountsText() const
{
    const TemplateIndex *index = catalogue();
    return index ? galleryCatalogueCountsText(*index) : QString();
}

void TemplateGalleryModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    refreshResults();
    Q_EMIT scrollToTopRequested();
}

void TemplateGalleryModel::selectAllIndustries()
{
    setIndustry(GalleryIndustryFilter::all());
}

void TemplateGalleryModel::selectIndustry(const QString &industryId)
{
    setIndustry(GalleryIndustryFilter::industry(industryId));
}

void TemplateGalleryModel::setIndustry(const GalleryIndustryFilter &industry)
{
    if (m_industry == industry)
        return;
    m_industry = industry;
    Q_EMIT industryChanged();
    refreshRail();
    refreshResults();
    Q_EMIT scrollToTopRequested();
}

QList<const TemplateSummary *> TemplateGalleryModel::results() const
{
    const TemplateIndex *index = catalogue();
    if (!index)
        return {};
    return galleryResults(*index, m_industry, m_query, m_collator);
}

QString TemplateGalleryModel::resultsHeading() const
{
    return galleryResultsHeading(m_query, m_industry, catalogue());
}

QString TemplateGalleryModel::resultCountText() const
{
    return catalogueLoaded() ? galleryTemplateCountText(m_resultCount) : QString();
}

TemplateGalleryModel::ResultsState TemplateGalleryModel::resultsState() const
{
    if (catalogueLoaded())
        return m_resultCount > 0 ? ResultsState::Matches : ResultsState::NoMatch;
    return m_loadFailed ? ResultsState::CatalogueFailed : ResultsState::CatalogueLoading;
}

bool TemplateGalleryModel::showsIndustryLabels() const
{
    return galleryShowsIndustryLabels(m_query, m_industry);
}

void TemplateGalleryModel::setColumnCount(int count)
{
    count = std::max(1, count);
    if (m_columnCount == count)
        return;
    m_columnCount = count;
    Q_EMIT columnCountChanged();
    m_rows.setRows(GalleryResultRowsModel::chunked(m_cards, m_columnCount));
}

void TemplateGalleryModel::refreshRail()
{
    const TemplateIndex *index = catalogue();
    QList<GalleryRailRow> rows;
    rows.append({ QString(), true, QStringLiteral("All templates"),
                  index ? qint64(index->templates.size()) : 0, QString(), m_industry.isAll() });
    if (index) {
        for (const TemplateIndustry &industry : index->industries) {
            rows.append({ industry.id, false, industry.label, industry.count, industry.blurb,
                          m_industry.industryId == industry.id });
        }
    }
    m_rail.setRows(std::move(rows));
}

void TemplateGalleryModel::refreshResults()
{
    const TemplateIndex *index = catalogue();
    const QList<const TemplateSummary *> found = results();
    const bool labels = showsIndustryLabels();
    // The labels of one computation come from one pass over the industries.
    QHash<QString, QString> industryLabels;
    if (labels && index) {
        for (const TemplateIndustry &industry : index->industries) {
            if (!industryLabels.contains(industry.id))
                industryLabels.insert(industry.id, industry.label);
        }
    }
    QList<GalleryCard> cards;
    cards.reserve(found.size());
    for (const TemplateSummary *summary : found) {
        GalleryCard card;
        card.templateId = summary->id;
        card.name = summary->name;
        card.description = summary->description;
        if (labels)
            card.industryLabel = industryLabels.value(summary->industry, summary->industry);
        card.isSelected = m_selectedId == summary->id;
        card.isInUse = m_configuration.activeTemplateId == summary->id;
        cards.append(std::move(card));
    }
    m_cards = std::move(cards);
    m_resultCount = int(m_cards.size());
    m_rows.setRows(GalleryResultRowsModel::chunked(m_cards, m_columnCount));
    Q_EMIT resultsChanged();
}

void TemplateGalleryModel::refreshCards()
{
    for (GalleryCard &card : m_cards) {
        card.isSelected = m_selectedId == card.templateId;
        card.isInUse = m_configuration.activeTemplateId == card.templateId;
    }
    m_rows.setRows(GalleryResultRowsModel::chunked(m_cards, m_columnCount));
}

void TemplateGalleryModel::select(const QString &templateId)
{
    setSelectedId(templateId);
    setApplyError(std::nullopt);
}

void TemplateGalleryModel::setSelectedId(std::optional<QString> id)
{
    if (m_selectedId == id)
        return;
    m_selectedId = std::move(id);
    Q_EMIT selectedIdChanged();
    refreshCards();
    refreshDetail();
    if (m_started)
        loadDetailIfNeeded();
}

void TemplateGalleryModel::refreshDetail()
{
    const auto shown = shownDetail();
    m_outline.setLines(shown ? shown->outline : QStringList());
    Q_EMIT detailChanged();
}

std::optional<TemplateDetail> TemplateGalleryModel::detail(const QString &templateId) const
{
    if (const auto own = m_details.constFind(templateId); own != m_details.cend())
        return *own;
    if (m_store) {
        const auto &cached = m_store->templateDetails();
        if (const auto it = cached.constFind(templateId); it != cached.cend())
            return *it;
    }
    return std::nullopt;
}

std::optional<TemplateDetail> TemplateGalleryModel::shownDetail() const
{
    return m_selectedId ? detail(*m_selectedId) : std::nullopt;
}

TemplateGalleryModel::DetailPhase TemplateGalleryModel::detailPhase() const
{
    if (!m_selectedId)
        return DetailPhase::Empty;
    // A detail that arrived after a failed load wins over the failure.
    if (detail(*m_selectedId))
        return DetailPhase::Detail;
    return m_failedDetailIds.contains(*m_selectedId) ? DetailPhase::Failed : DetailPhase::Loading;
}

QString TemplateGalleryModel::detailId() const
{
    const auto shown = shownDetail();
    return shown ? shown->id : QString();
}

QString TemplateGalleryModel::detailName() const
{
    const auto shown = shownDetail();
    return shown ? shown->name : QString();
}

QString TemplateGalleryModel::detailIndustryCaption() const
{
    const auto shown = shownDetail();
    return shown ? shown->industryLabel.toUpper() : QString();
}

QString TemplateGalleryModel::detailDescription() const
{
    const auto shown = shownDetail();
    return shown ? shown->description : QString();
}

QString TemplateGalleryModel::detailPersonaLine() const
{
    const auto shown = shownDetail();
    if (!shown)
        return {};
    return QStringLiteral("Vesko writes as ") + shown->persona
        + QStringLiteral(", opening with a short overview and then filling in each of these "
                         "sections from your transcript.");
}

bool TemplateGalleryModel::detailIsInUse() const
{
    const auto shown = shownDetail();
    return shown && m_configuration.activeTemplateId == shown->id;
}

void TemplateGalleryModel::apply()
{
    const auto shown = shownDetail();
    if (m_applying || !shown)
        return;
    setApplying(true);
    setApplyError(std::nullopt);
    // Not kept: the caller's part runs to its end even when the gallery goes away meanwhile
    // (the workspace closes it as soon as the regeneration starts).
    runApply(this, m_applyAction, TemplateChoice { shown->id, shown->name });
}

QCoro::Task<> TemplateGalleryModel::runApply(QPointer<TemplateGalleryModel> model,
                                             ApplyAction action, TemplateChoice choice)
{
    std::optional<QString> error;
    if (action) {
        auto applying = outcomeOf(action(choice));
        const ServiceOutcome<void> applied = co_await std::move(applying);
        if (applied.failed())
            error = errorMessage(applied.error, kApplyFailed);
    }
    if (model)
        model->finishApply(std::move(error));
}

void TemplateGalleryModel::finishApply(std::optional<QString> error)
{
    setApplyError(std::move(error));
    setApplying(false);
}

void TemplateGalleryModel::setApplying(bool value)
{
    if (m_applying == value)
        return;
    m_applying = value;
    Q_EMIT applyingChanged();
}

void TemplateGalleryModel::setApplyError(std::optional<QString> error)
{
    if (m_applyError == error)
        return;
    m_applyError = std::move(error);
    Q_EMIT applyErrorChanged();
}

void TemplateGalleryModel::close()
{
    if (m_closeAction)
        m_closeAction();
}

void TemplateGalleryModel::start()
{
    if (m_started)
        return;
    m_started = true;
    loadIndexIfNeeded();
    loadDetailIfNeeded();
}

void TemplateGalleryModel::loadIndexIfNeeded()
{
    if (!m_store || m_store->templateIndex() || m_indexTask.isRunning())
        return;
    m_indexTask.start(
        [this, guard = QPointer(this), store = m_store](CancellationToken token) -> QCoro::Task<> {
            auto loading = outcomeOf(store->loadTemplateIndex());
            const ServiceOutcome<TemplateIndex> loaded = co_await std::move(loading);
            // A gallery closed meanwhile records nothing; the store keeps what arrived.
            if (!alive(guard, token) || !loaded.failed())
                co_return;
            if (store)
                store->handleError(loaded.error, true);
            if (!m_loadFailed) {
                m_loadFailed = true;
                Q_EMIT loadFailedChanged();
                Q_EMIT resultsChanged();
            }
        });
}

void TemplateGalleryModel::loadDetailIfNeeded()
{
    if (!m_store || !m_selectedId || detail(*m_selectedId)) {
        m_detailTask.cancel();
        return;
    }
    const QString id = *m_selectedId;
    m_detailTask.start([this, guard = QPointer(this), store = m_store,
                        id](CancellationToken token) -> QCoro::Task<> {
        auto loading = outcomeOf(store->loadTemplateDetail(id));
        const ServiceOutcome<TemplateDetail> loaded = co_await std::move(loading);
        // Another selection (or the gallery's end) cancelled this load: nothing to record.
        if (!alive(guard, token))
            co_return;
        if (!loaded.failed()) {
            m_details.insert(id, *loaded.value);
        } else {
            if (store)
                store->handleError(loaded.error, true);
            m_failedDetailIds.insert(id);
        }
        refreshDetail();
    });
}

int TemplateGalleryModel::columnCountFor(double width)
{
    return GalleryLayout::columnCount(width);
}

bool TemplateGalleryModel::isCompactFor(double areaWidth)
{
    return GalleryLayout::isCompact(areaWidth);
}

double TemplateGalleryModel::panelWidthFor(double areaWidth)
{
    return GalleryLayout::panelWidth(areaWidth);
}

double TemplateGalleryModel::panelHeightFor(double areaHeight)
{
    return GalleryLayout::panelHeight(areaHeight);
}

} // namespace vesko
