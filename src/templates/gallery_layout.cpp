#include "templates/gallery_layout.h"

#include <algorithm>
#include <cmath>

namespace vesko {

double GalleryLayout::panelWidth(double areaWidth)
{
    return std::clamp(areaWidth - 2 * backdropPadding, 0.0, maximumPanelWidth);
}

double GalleryLayout::panelHeight(double areaHeight)
{
    return std::clamp(areaHeight - 2 * backdropPadding, 0.0, maximumPanelHeight);
}

bool GalleryLayout::isCompact(double areaWidth)
{
    return std::min(areaWidth - 2 * backdropPadding, maximumPanelWidth) <= compactThreshold;
}

int GalleryLayout::columnCount(double width)
{
    const double fits = std::floor((width - resultsHorizontalPadding + cardSpacing) / columnStep);
    return std::isfinite(fits) ? std::max(1, int(std::min(fits, 1000.0))) : 1;
}

int GalleryLayout::rowCount(int count, int columns)
{
    if (count <= 0)
        return 0;
    columns = std::max(1, columns);
    return (count + columns - 1) / columns;
}

GalleryOutlineEntry GalleryOutlineEntry::fromLine(const QString &line)
{
    static const QString separator = QStringLiteral(" \u2014 ");
    const qsizetype at = line.indexOf(separator);
    if (at < 0)
        return { line, QString() };
    return { line.left(at), line.mid(at + separator.size()) };
}

} // namespace vesko
