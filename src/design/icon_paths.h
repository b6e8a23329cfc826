#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace vesko {

// Every interface icon of the application, drawn from outlines on a 24 × 24 grid. The lu… cases
// are newer drawings of icons that also exist under a plain name.
enum class VeskoIconName {
    search,
    x,
    check,
    copy,
    chevronDown,
    chevronLeft,
    chevronRight,
    plus,
    fileText,
    checkSquare,
    messageSquare,
    star,
    monitor,
    moreHorizontal,
    panelClose,
    panelOpen,
    share,
    alignRightLines,
    download,
    trash,
    trashCan,
    sparkle4,
    alertCircle,
    calendar,
    mic,
    bell,
    globe,
    lock,
    link,
    userRound,
    slidersVertical,
    play,
    pause,
    pauseBars,
    notesBars,
    squareFilled,
    luSettings,
    logOut,
    rocket,
    rotateCcw,
    thumbsUp,
    thumbsDown,
    arrowUp,
    upload,
    users,
    externalLink,
    bold,
    italic,
    underline,
    strikethrough,
    listTodo,
    sparkle,
    cloudUpload,
    loader,
    luCheck,
    luX,
    luCopy,
    fileTextLu,
    luMic,
    luTrash,
    luSearch,
    moreLu,
    history,
    mail,
    hash,
    pencilLine,
    messageCircle,
    sparkles,
    luCalendar,
    plug,
    calendarCheck,
    refreshCw,
    video,
    listChecks,
    send,
    goBackward10,
    goForward10,
    smile,
    reply,
    textCursor,
    photo
};

inline constexpr int veskoIconCount = 81;

// Every case, in declaration order.
std::array<VeskoIconName, veskoIconCount> allVeskoIconNames();

// The raw value is the case's own name; any other text (other letter case included) is none.
QString rawValue(VeskoIconName name);
std::optional<VeskoIconName> veskoIconNameFromRawValue(QStringView raw);

// Filled rather than stroked: play, pause, pauseBars, notesBars and squareFilled.
bool isSolidIcon(VeskoIconName name);

// The outline in grid units, x to the right and y downward, 0…24 on both axes. Circular arcs are
// runs of cubic segments of at most 30° each.
QPainterPath iconPath(VeskoIconName name);

// The outline fitted into a rectangle: a uniform scale of min(width, height) / 24, anchored at the
// rectangle's top-left corner (not centred).
QPainterPath iconShapePath(VeskoIconName name, const QRectF &rect);

// The stroke width in points of an icon of the given side drawn with a width in grid units.
inline double iconStrokeWidth(double size, double lineWidth)
{
    return size * lineWidth / 24.0;
}

} // namespace vesko
