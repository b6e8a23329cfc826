#pragma once

#include "model/records.h"
#include "platform/kept_task.h"
#include "store/workspace_store.h"
#include "templates/gallery_list_models.h"
#include "templates/gallery_search.h"
#include "templates/template_gallery_configuration.h"

#include <QCollator>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace vesko {

// The template gallery's state while it is shown: the catalogue and the details it loads through
// the store, the industry filter and the search with their ranked results, the selected template
// and its detail, and the apply of the chosen template to whoever opened the gallery. A new
// gallery starts from nothing but what the store has cached. The gallery takes no keys of its
// own: the screen beneath it closes it on Escape, once nothing above it takes the key.
class TemplateGalleryModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(vesko::WorkspaceStore *store READ store WRITE setStore NOTIFY storeChanged)

    Q_PROPERTY(QString title READ title NOTIFY configurationChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY configurationChanged)
    Q_PROPERTY(QString applyLabel READ applyLabel NOTIFY configurationChanged)
    // Empty when the target uses no template of the catalogue.
    Q_PROPERTY(QString activeTemplateId READ activeTemplateIdText NOTIFY configurationChanged)

    Q_PROPERTY(bool catalogueLoaded READ catalogueLoaded NOTIFY catalogueChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    // " 12 templates across 6 industries." once the catalogue is there, else empty.
    Q_PROPERTY(QString catalogueCountsText READ catalogueCountsText NOTIFY catalogueChanged)
    Q_PROPERTY(vesko::GalleryRailModel *rail READ rail CONSTANT)

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Empty while every industry is shown.
    Q_PROPERTY(QString industryId READ industryIdText NOTIFY industryChanged)
    Q_PROPERTY(bool isAllIndustries READ isAllIndustries NOTIFY industryChanged)
    Q_PROPERTY(QString resultsHeading READ resultsHeading NOTIFY resultsChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultsChanged)
    Q_PROPERTY(QString resultCountText READ resultCountText NOTIFY resultsChanged)
    Q_PROPERTY(ResultsState resultsState READ resultsState NOTIFY resultsChanged)
    Q_PROPERTY(int columnCount READ columnCount WRITE setColumnCount NOTIFY columnCountChanged)
    Q_PROPERTY(vesko::GalleryResultRowsModel *rows READ rows CONSTANT)

    Q_PROPERTY(QString selectedId READ selectedIdText NOTIFY selectedIdChanged)
    Q_PROPERTY(DetailPhase detailPhase READ detailPhase NOTIFY detailChanged)
    Q_PROPERTY(QString detailId READ detailId NOTIFY detailChanged)
    Q_PROPERTY(QString detailName READ detailName NOTIFY detailChanged)
    Q_PROPERTY(QString detailIndustryCaption READ detailIndustryCaption NOTIFY detailChanged)
    Q_PROPERTY(QString detailDescription READ detailDescription NOTIFY detailChanged)
    Q_PROPERTY(QString detailPersonaLine READ detailPersonaLine NOTIFY detailChanged)
    Q_PROPERTY(bool detailIsInUse READ detailIsInUse NOTIFY detailChanged)
    Q_PROPERTY(vesko::GalleryOutlineModel *outline READ outline CONSTANT)

    Q_PROPERTY(bool applying READ applying NOTIFY applyingChanged)
    // Empty while there is no failed apply to tell of.
    Q_PROPERTY(QString applyError READ applyError NOTIFY applyErrorChanged)

public:
    // What the results column shows below its heading.
    enum class ResultsState { CatalogueLoading, CatalogueFailed, NoMatch, Matches };
    Q_ENUM(ResultsState)
    // What the detail column shows.
    enum class DetailPhase { Empty, Loading, Failed, Detail };
    Q_ENUM(DetailPhase)

    // The caller's part of an apply; a failure is shown in the detail column.
    using ApplyAction = std::function<QCoro::Task<>(TemplateChoice)>;
    using CloseAction = std::function<void()>;

    explicit TemplateGalleryModel(QObject *parent = nullptr);
    ~TemplateGalleryModel() override;

    WorkspaceStore *store() const { return m_store; }
    void setStore(WorkspaceStore *store);
    const TemplateGalleryConfiguration &configuration() const { return m_configuration; }
    // Also selects the configuration's active template, as a new gallery does.
    void setConfiguration(TemplateGalleryConfiguration configuration);
    void setApplyAction(ApplyAction action) { m_applyAction = std::move(action); }
    void setCloseAction(CloseAction action) { m_closeAction = std::move(action); }

    QString title() const { return m_configuration.title; }
    QString subtitle() const { return m_configuration.subtitle; }
    QString applyLabel() const { return m_configuration.applyLabel; }
    QString activeTemplateIdText() const { return m_configuration.activeTemplateId.value_or(""); }

    const TemplateIndex *catalogue() const;
    bool catalogueLoaded() const { return catalogue() != nullptr; }
    bool loadFailed() const { return m_loadFailed; }
    QString catalogueCountsText() const;
    GalleryRailModel *rail() { return &m_rail; }

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    const GalleryIndustryFilter &industry() const { return m_industry; }
    QString industryIdText() const { return m_industry.industryId.value_or(QString()); }
    bool isAllIndustries() const { return m_industry.isAll(); }
    // The rail's two kinds of row.
    Q_INVOKABLE void selectAllIndustries();
    Q_INVOKABLE void selectIndustry(const QString &industryId);
    void setIndustry(const GalleryIndustryFilter &industry);

    // The results as the ranking orders them, computed afresh (no index is kept).
    QList<const TemplateSummary *> results() const;
    QString resultsHeading() const;
    int resultCount() const { return m_resultCount; }
    QString resultCountText() const;
    ResultsState resultsState() const;
    bool showsIndustryLabels() const;
    int columnCount() const { return m_columnCount; }
    void setColumnCount(int count);
    GalleryResultRowsModel *rows() { return &m_rows; }

    const std::optional<QString> &selectedId() const { return m_selectedId; }
    QString selectedIdText() const { return m_selectedId.value_or(QString()); }
    // A card's action: shows that template and forgets the last failed apply.
    Q_INVOKABLE void select(const QString &templateId);
    // The detail loaded by this gallery, else the store's cached one.
    std::optional<TemplateDetail> detail(const QString &templateId) const;
    const QSet<QString> &failedDetailIds() const { return m_failedDetailIds; }
    DetailPhase detailPhase() const;
    QString detailId() const;
    QString detailName() const;
    QString detailIndustryCaption() const;
    QString detailDescription() const;
    QString detailPersonaLine() const;
    bool detailIsInUse() const;
    GalleryOutlineModel *outline() { return &m_outline; }

    bool applying() const { return m_applying; }
    QString applyError() const { return m_applyError.value_or(QString()); }
    // The detail panel's button: hands the shown template to the caller, once at a time.
    Q_INVOKABLE void apply();
    Q_INVOKABLE void close();

    // The loads that run with a shown gallery: the catalogue once, and the selected template's
    // detail now and at every new selection.
    Q_INVOKABLE void start();
    bool isStarted() const { return m_started; }

    // The measures of the layout, for the view.
    Q_INVOKABLE static int columnCountFor(double width);
    Q_INVOKABLE static bool isCompactFor(double areaWidth);
    Q_INVOKABLE static double panelWidthFor(double areaWidth);
    Q_INVOKABLE static double panelHeightFor(double areaHeight);

Q_SIGNALS:
    void storeChanged();
    void configurationChanged();
    void catalogueChanged();
    void loadFailedChanged();
    void queryChanged();
    void industryChanged();
    void resultsChanged();
    void columnCountChanged();
    void selectedIdChanged();
    void detailChanged();
    void applyingChanged();
    void applyErrorChanged();
    // The industry or the query changed: the results go back to their heading.
    void scrollToTopRequested();

protected:
    // The store was set (or replaced); hosts derive their configuration from it.
    virtual void storeDidChange() { }

private:
    void loadIndexIfNeeded();
    void loadDetailIfNeeded();
    void refreshRail();
    void refreshResults();
    void refreshCards();
    void refreshDetail();
    void finishApply(std::optional<QString> error);
    void setApplying(bool value);
    void setApplyError(std::optional<QString> error);
    void setSelectedId(std::optional<QString> id);
    std::optional<TemplateDetail> shownDetail() const;
    static QCoro::Task<> runApply(QPointer<TemplateGalleryModel> model, ApplyAction action,
                                  TemplateChoice choice);

    QPointer<WorkspaceStore> m_store;
    QMetaObject::Connection m_catalogueConnection;
    TemplateGalleryConfiguration m_configuration;
    ApplyAction m_applyAction;
    CloseAction m_closeAction;
    bool m_started = false;
    bool m_loadFailed = false;
    GalleryIndustryFilter m_industry;
    QString m_query;
    std::optional<QString> m_selectedId;
    QHash<QString, TemplateDetail> m_details;
    QSet<QString> m_failedDetailIds;
    bool m_applying = false;
    std::optional<QString> m_applyError;
    int m_columnCount = 1;
    int m_resultCount = 0;
    QList<GalleryCard> m_cards;
    QCollator m_collator;
    GalleryRailModel m_rail;
    GalleryResultRowsModel m_rows;
    GalleryOutlineModel m_outline;
    KeptTask m_indexTask;
    KeptTask m_detailTask;
};

} // namespace vesko
