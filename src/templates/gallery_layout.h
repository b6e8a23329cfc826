#pragma once

#include <QList>
#include <QString>

namespace vesko {

// The measures of the gallery that depend on the room it gets.
namespace GalleryLayout {

inline constexpr double maximumPanelWidth = 1160;
inline constexpr double maximumPanelHeight = 760;
inline constexpr double backdropPadding = 32;
inline constexpr double compactThreshold = 1080;
inline constexpr double columnStep = 258;
inline constexpr double resultsHorizontalPadding = 40;
inline constexpr double cardSpacing = 10;
inline constexpr int loadingCardCount = 8;

// The panel's width in an area `areaWidth` wide: what the padding leaves, at most 1160.
double panelWidth(double areaWidth);
// At most 760, at least 0, of what the padding leaves of the height.
double panelHeight(double areaHeight);
// The compact sizes apply while the panel's available width is at most 1080.
bool isCompact(double areaWidth);
// Cards across a results column `width` wide; always at least one.
int columnCount(double width);
// How many rows `count` cards take in `columns` columns.
int rowCount(int count, int columns);

} // namespace GalleryLayout

// One section of a template's outline: the text before the first " — " is its heading, the rest
// (further separators included) its detail, empty without a separator.
struct GalleryOutlineEntry
{
    QString heading;
    QString detail;

    static GalleryOutlineEntry fromLine(const QString &line);

    friend bool operator==(const GalleryOutlineEntry &, const GalleryOutlineEntry &) = default;
};

} // namespace vesko
