#include "design/icon_paths.h"

#include "design/continuous_corners.h"

#include <QTransform>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace vesko {

namespace {

constexpr const char *iconNames[veskoIconCount] = { "search",
                                                    "x",
                                                    "check",
                                                    "copy",
                                                    "chevronDown",
                                                    "chevronLeft",
                                                    "chevronRight",
                                                    "plus",
                                                    "fileText",
                                                    "checkSquare",
                                                    "messageSquare",
                                                    "star",
                                                    "monitor",
                                                    "moreHorizontal",
                                                    "panelClose",
                                                    "panelOpen",
                                                    "share",
                                                    "alignRightLines",
                                                    "download",
                                                    "trash",
                                                    "trashCan",
                                                    "sparkle4",
                                                    "alertCircle",
                                                    "calendar",
                                                    "mic",
                                                    "bell",
                                                    "globe",
                                                    "lock",
                                                    "link",
                                                    "userRound",
                                                    "slidersVertical",
                                                    "play",
                                                    "pause",
                                                    "pauseBars",
                                                    "notesBars",
                                                    "squareFilled",
                                                    "luSettings",
                                                    "logOut",
                                                    "rocket",
                                                    "rotateCcw",
                                                    "thumbsUp",
                                                    "thumbsDown",
                                                    "arrowUp",
                                                    "upload",
                                                    "users",
                                                    "externalLink",
                                                    "bold",
                                                    "italic",
                                                    "underline",
                                                    "strikethrough",
                                                    "listTodo",
                                                    "sparkle",
                                                    "cloudUpload",
                                                    "loader",
                                                    "luCheck",
                                                    "luX",
                                                    "luCopy",
                                                    "fileTextLu",
                                                    "luMic",
                                                    "luTrash",
                                                    "luSearch",
                                                    "moreLu",
                                                    "history",
                                                    "mail",
                                                    "hash",
                                                    "pencilLine",
                                                    "messageCircle",
                                                    "sparkles",
                                                    "luCalendar",
                                                    "plug",
                                                    "calendarCheck",
                                                    "refreshCw",
                                                    "video",
                                                    "listChecks",
                                                    "send",
                                                    "goBackward10",
                                                    "goForward10",
                                                    "smile",
                                                    "reply",
                                                    "textCursor",
                                                    "photo" };

constexpr double degrees = std::numbers::pi / 180.0;

// Appends the primitives of one outline, in drawing order.
class Pen
{
public:
    Pen &M(double x, double y)
    {
        m_path.moveTo(x, y);
        return *this;
    }
    Pen &L(double x, double y)
    {
        m_path.lineTo(x, y);
        return *this;
    }
    Pen &C(double x1, double y1, double x2, double y2, double x, double y)
    {
        m_path.cubicTo(x1, y1, x2, y2, x, y);
        return *this;
    }
    Pen &Z()
    {
        m_path.closeSubpath();
        return *this;
    }
    // Straight segments: a move to the first point, then lines.
    Pen &lines(std::initializer_list<QPointF> points)
    {
        bool first = true;
        for (const QPointF &p : points) {
            first ? m_path.moveTo(p) : m_path.lineTo(p);
            first = false;
        }
        return *this;
    }
    Pen &ellipse(double x, double y, double w, double h)
    {
        m_path.addEllipse(QRectF(x, y, w, h));
        return *this;
    }
    Pen &rect(double x, double y, double w, double h)
    {
        m_path.addRect(QRectF(x, y, w, h));
        return *this;
    }
    Pen &rrect(double x, double y, double w, double h, double r)
    {
        addContinuousRoundedRect(m_path, QRectF(x, y, w, h), r);
        return *this;
    }

    // A circular arc about (cx, cy) from one angle to another (degrees, growing clockwise on
    // screen), as cubic segments of at most 30° with handles 4/3·tan(θ/4)·r long.
    Pen &arc(double cx, double cy, double r, double from, double to)
    {
        const QPointF start(cx + r * std::cos(from * degrees), cy + r * std::sin(from * degrees));
        if (m_path.elementCount() == 0)
            m_path.moveTo(start);
        else if (QLineF(m_path.currentPosition(), start).length() > 1e-9)
            m_path.lineTo(start);
        const double sweep = to - from;
        const int segments = std::max(1, int(std::ceil(std::abs(sweep) / 30.0 - 1e-9)));
        const double step = sweep / segments;
        for (int i = 0; i < segments; ++i) {
            const double a0 = (from + step * i) * degrees;
            const double a1 = (from + step * (i + 1)) * degrees;
            const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4.0) * r;
            const QPointF p0(cx + r * std::cos(a0), cy + r * std::sin(a0));
            const QPointF p1(cx + r * std::cos(a1), cy + r * std::sin(a1));
            const QPointF c1 = p0 + k * QPointF(-std::sin(a0), std::cos(a0));
            const QPointF c2 = p1 - k * QPointF(-std::sin(a1), std::cos(a1));
            m_path.cubicTo(c1, c2, p1);
        }
        return *this;
    }

    // A circular arc from the current point to (x, y), chosen the way the endpoint notation of
    // vector drawings chooses it: the large or small arc, clockwise (sweep) or not. A radius too
    // small for the chord grows to half of it.
    Pen &A(double r, bool large, bool sweep, double x, double y)
    {
        const QPointF p0 = m_path.currentPosition();
        const double x1p = (p0.x() - x) / 2, y1p = (p0.y() - y) / 2;
        const double d2 = x1p * x1p + y1p * y1p;
        if (d2 == 0)
            return *this;
        r = std::max(r, std::sqrt(d2));
        const double sign = large == sweep ? -1.0 : 1.0;
        const double coef = sign * std::sqrt(std::max(0.0, (r * r - d2) / d2));
        const double cxp = coef * y1p, cyp = -coef * x1p;
        const double cx = cxp + (p0.x() + x) / 2, cy = cyp + (p0.y() + y) / 2;
        const double from = std::atan2(p0.y() - cy, p0.x() - cx) / degrees;
        double to = std::atan2(y - cy, x - cx) / degrees;
        double delta = to - from;
        if (sweep && delta < 0)
            delta += 360;
        if (!sweep && delta > 0)
            delta -= 360;
        return arc(cx, cy, r, from, from + delta);
    }

    QPainterPath path() const { return m_path; }

private:
    QPainterPath m_path;
};

void downloadTray(Pen &p)
{
    p.M(21, 15).L(21, 19).A(2, false, true, 19, 21).L(5, 21).A(2, false, true, 3, 19).L(3, 15);
}

void sparkleStar(Pen &p)
{
    p.M(9.937, 15.5)
        .A(2, false, false, 8.5, 14.063)
        .L(2.365, 12.481)
        .A(0.5, false, true, 2.365, 11.519)
        .L(8.5, 9.936)
        .A(2, false, false, 9.937, 8.5)
        .L(11.519, 2.365)
        .A(0.5, false, true, 12.482, 2.365)
        .L(14.063, 8.5)
        .A(2, false, false, 15.5, 9.937)
        .L(21.635, 11.518)
        .A(0.5, false, true, 21.635, 12.482)
        .L(15.5, 14.063)
        .A(2, false, false, 14.063, 15.5)
        .L(12.481, 21.635)
        .A(0.5, false, true, 11.518, 21.635)
        .Z();
}

void rotateArc(Pen &p)
{
    p.M(3, 12).A(9, true, false, 12, 3).A(9.75, false, false, 5.26, 5.74).L(3, 8);
    p.lines({ { 3, 3 }, { 3, 8 }, { 8, 8 } });
}

void luCalendarOutline(Pen &p)
{
    p.lines({ { 8, 2 }, { 8, 5 } }).lines({ { 16, 2 }, { 16, 5 } });
    p.rrect(3, 3, 18, 18, 2).lines({ { 3, 9 }, { 21, 9 } });
}

void listLines(Pen &p)
{
    p.lines({ { 13, 5 }, { 21, 5 } })
        .lines({ { 13, 12 }, { 21, 12 } })
        .lines({ { 13, 19 }, { 21, 19 } });
    p.lines({ { 3, 17 }, { 5, 19 }, { 9, 15 } });
}

QPainterPath thumbsUpPath()
{
    Pen p;
    p.lines({ { 7, 10 }, { 7, 22 } });
    p.M(15, 5.88)
        .L(14, 10)
        .L(19.83, 10)
        .A(2, false, true, 21.75, 12.56)
        .L(19.42, 20.56)
        .A(2, false, true, 17.5, 22)
        .L(4, 22)
        .A(2, false, true, 2, 20)
        .L(2, 12)
        .A(2, false, true, 4, 10)
        .L(6.76, 10)
        .A(2, false, false, 8.55, 8.89)
        .L(12, 2)
        .A(3.13, false, true, 15, 5.88)
        .Z();
    return p.path();
}

QPainterPath outline(VeskoIconName name)
{
    using N = VeskoIconName;
    Pen p;
    switch (name) {
    case N::search:
        p.ellipse(3, 3, 16, 16).lines({ { 21, 21 }, { 16.65, 16.65 } });
        break;
    case N::goBackward10:
    case N::goForward10: {
        // A circular arrow around the number of seconds: anticlockwise with its head at the top
        // pointing left (back), or clockwise pointing right (forward).
        const bool forward = name == N::goForward10;
        if (forward)
            p.arc(12, 13, 8.5, -60, 270).lines({ { 9.5, 2 }, { 12.5, 4.5 }, { 9.5, 7 } });
        else
            p.arc(12, 13, 8.5, 240, -90).lines({ { 14.5, 2 }, { 11.5, 4.5 }, { 14.5, 7 } });
        p.lines({ { 8.4, 11 }, { 9.9, 10 }, { 9.9, 16.5 } });
        p.rrect(12.2, 10, 3.6, 6.5, 1.8);
        break;
    }
    case N::luSearch:
        p.lines({ { 21, 21 }, { 16.66, 16.66 } }).ellipse(3, 3, 16, 16);
        break;
    case N::x:
    case N::luX:
        p.lines({ { 18, 6 }, { 6, 18 } }).lines({ { 6, 6 }, { 18, 18 } });
        break;
    case N::check:
    case N::luCheck:
        p.lines({ { 20, 6 }, { 9, 17 }, { 4, 12 } });
        break;
    case N::copy:
        p.rrect(9, 9, 13, 13, 2);
        p.M(5, 15).L(4, 15).arc(4, 13, 2, 90, 180).L(2, 4).arc(4, 4, 2, 180, 270).L(13, 2);
        p.arc(13, 4, 2, 270, 360).L(15, 5);
        break;
    case N::luCopy:
        p.rrect(8, 8, 14, 14, 2);
        p.M(4, 16).C(2.9, 16, 2, 15.1, 2, 14).L(2, 4).C(2, 2.9, 2.9, 2, 4, 2).L(14, 2);
        p.C(15.1, 2, 16, 2.9, 16, 4);
        break;
    case N::chevronDown:
        p.lines({ { 6, 9 }, { 12, 15 }, { 18, 9 } });
        break;
    case N::chevronLeft:
        p.lines({ { 15, 18 }, { 9, 12 }, { 15, 6 } });
        break;
    case N::chevronRight:
        p.lines({ { 9, 18 }, { 15, 12 }, { 9, 6 } });
        break;
    case N::plus:
        p.lines({ { 12, 5 }, { 12, 19 } }).lines({ { 5, 12 }, { 19, 12 } });
        break;
    case N::arrowUp:
        p.lines({ { 5, 12 }, { 12, 5 }, { 19, 12 } }).lines({ { 12, 19 }, { 12, 5 } });
        break;
    case N::star:
        p.lines({ { 12, 2 },
                  { 15.09, 8.26 },
                  { 22, 9.27 },
                  { 17, 14.14 },
                  { 18.18, 21.02 },
                  { 12, 17.77 },
                  { 5.82, 21.02 },
                  { 7, 14.14 },
                  { 2, 9.27 },
                  { 8.91, 8.26 },
                  { 12, 2 } })
            .Z();
        break;
    case N::sparkle4:
        p.lines({ { 12, 2 },
                  { 14.4, 9.2 },
                  { 22, 12 },
                  { 14.4, 14.8 },
                  { 12, 22 },
                  { 9.6, 14.8 },
                  { 2, 12 },
                  { 9.6, 9.2 } })
            .Z();
        break;
    case N::monitor:
        p.rrect(2, 3, 20, 14, 2).lines({ { 8, 21 }, { 16, 21 } }).lines({ { 12, 17 }, { 12, 21 } });
        break;
    case N::moreHorizontal:
    case N::moreLu:
        p.ellipse(11, 11, 2, 2).ellipse(18, 11, 2, 2).ellipse(4, 11, 2, 2);
        break;
    case N::panelClose:
        p.rrect(3, 3, 18, 18, 2)
            .lines({ { 9, 3 }, { 9, 21 } })
            .lines({ { 15, 9 }, { 12, 12 }, { 15, 15 } });
        break;
    case N::panelOpen:
        p.rrect(3, 3, 18, 18, 2)
            .lines({ { 9, 3 }, { 9, 21 } })
            .lines({ { 13, 9 }, { 16, 12 }, { 13, 15 } });
        break;
    case N::alignRightLines:
        p.lines({ { 21, 10 }, { 3, 10 } })
            .lines({ { 21, 6 }, { 3, 6 } })
            .lines({ { 21, 14 }, { 3, 14 } });
        p.lines({ { 21, 18 }, { 7, 18 } });
        break;
    case N::alertCircle:
        p.ellipse(2, 2, 20, 20)
            .lines({ { 12, 8 }, { 12, 12 } })
            .lines({ { 12, 16 }, { 12.01, 16 } });
        break;
    case N::calendar:
        p.rrect(3, 4, 18, 18, 2).lines({ { 16, 2 }, { 16, 6 } }).lines({ { 8, 2 }, { 8, 6 } });
        p.lines({ { 3, 10 }, { 21, 10 } });
        break;
    case N::luCalendar:
        luCalendarOutline(p);
        break;
    case N::calendarCheck:
        luCalendarOutline(p);
        p.lines({ { 9, 15 }, { 11, 17 }, { 15, 13 } });
        break;
    case N::slidersVertical:
        p.lines({ { 4, 21 }, { 4, 14 } })
            .lines({ { 4, 10 }, { 4, 3 } })
            .lines({ { 12, 21 }, { 12, 12 } });
        p.lines({ { 12, 8 }, { 12, 3 } })
            .lines({ { 20, 21 }, { 20, 16 } })
            .lines({ { 20, 12 }, { 20, 3 } });
        p.lines({ { 1, 14 }, { 7, 14 } })
            .lines({ { 9, 8 }, { 15, 8 } })
            .lines({ { 17, 16 }, { 23, 16 } });
        break;
    case N::italic:
        p.lines({ { 19, 4 }, { 10, 4 } })
            .lines({ { 14, 20 }, { 5, 20 } })
            .lines({ { 15, 4 }, { 9, 20 } });
        break;
    case N::hash:
        p.lines({ { 4, 9 }, { 20, 9 } })
            .lines({ { 4, 15 }, { 20, 15 } })
            .lines({ { 10, 3 }, { 8, 21 } });
        p.lines({ { 16, 3 }, { 14, 21 } });
        break;
    case N::listTodo:
        listLines(p);
        p.rrect(3, 4, 6, 6, 1);
        break;
    case N::listChecks:
        listLines(p);
        p.lines({ { 3, 7 }, { 5, 9 }, { 9, 5 } });
        break;
    case N::play:
        p.lines({ { 6, 4 }, { 20, 12 }, { 6, 20 } }).Z();
        break;
    case N::pause:
        p.rrect(6, 4, 4, 16, 1.5).rrect(14, 4, 4, 16, 1.5);
        break;
    case N::pauseBars:
        p.rect(6, 4, 4, 16).rect(14, 4, 4, 16);
        break;
    case N::notesBars:
        p.rect(3, 16, 12, 2).rect(3, 11, 18, 2).rect(3, 6, 18, 2);
        break;
    case N::squareFilled:
        p.rrect(3, 3, 18, 18, 2);
        break;
    case N::fileText:
        p.M(14, 2).L(6, 2).A(2, false, false, 4, 4).L(4, 20).A(2, false, false, 6, 22).L(18, 22);
        p.A(2, false, false, 20, 20).L(20, 8).Z();
        p.lines({ { 14, 2 }, { 14, 8 }, { 20, 8 } });
        p.lines({ { 16, 13 }, { 8, 13 } })
            .lines({ { 16, 17 }, { 8, 17 } })
            .lines({ { 10, 9 }, { 8, 9 } });
        break;
    case N::fileTextLu:
        p.M(6, 22).A(2, false, true, 4, 20).L(4, 4).A(2, false, true, 6, 2).L(14, 2);
        p.C(14.64, 2, 15.25, 2.25, 15.7, 2.7).L(19.3, 6.3).C(19.75, 6.75, 20, 7.36, 20, 8);
        p.L(20, 20).A(2, false, true, 18, 22).Z();
        p.M(14, 2).L(14, 7).A(1, false, false, 15, 8).L(20, 8);
        p.lines({ { 10, 9 }, { 8, 9 } })
            .lines({ { 16, 13 }, { 8, 13 } })
            .lines({ { 16, 17 }, { 8, 17 } });
        break;
    case N::checkSquare:
        p.lines({ { 9, 11 }, { 12, 14 }, { 22, 4 } });
        p.M(21, 12).L(21, 19).A(2, false, true, 19, 21).L(5, 21).A(2, false, true, 3, 19);
        p.L(3, 5).A(2, false, true, 5, 3).L(16, 3);
        break;
    case N::messageSquare:
        p.M(21, 15).A(2, false, true, 19, 17).L(7, 17).L(3, 21).L(3, 5);
        p.A(2, false, true, 5, 3).L(19, 3).A(2, false, true, 21, 5).Z();
        break;
    case N::messageCircle:
        p.M(2.992, 16.342).A(2, false, true, 3.086, 17.509).L(2.021, 20.799);
        p.A(1, false, false, 3.257, 21.967).L(6.67, 20.969).A(2, false, true, 7.769, 21.061);
        p.A(10, true, false, 2.992, 16.342).Z();
        break;
    case N::share:
        p.M(4, 12).L(4, 20).A(2, false, false, 6, 22).L(18, 22).A(2, false, false, 20, 20);
        p.L(20, 12);
        p.lines({ { 16, 6 }, { 12, 2 }, { 8, 6 } }).lines({ { 12, 2 }, { 12, 15 } });
        break;
    case N::download:
        downloadTray(p);
        p.lines({ { 7, 10 }, { 12, 15 }, { 17, 10 } }).lines({ { 12, 15 }, { 12, 3 } });
        break;
    case N::upload:
        p.lines({ { 12, 3 }, { 12, 15 } }).lines({ { 17, 8 }, { 12, 3 }, { 7, 8 } });
        downloadTray(p);
        break;
    case N::cloudUpload:
        p.M(4, 14.899).A(7, true, true, 15.71, 8).L(17.5, 8).A(4.5, false, true, 20, 16.242);
        p.lines({ { 12, 13 }, { 12, 21 } }).lines({ { 8, 17 }, { 12, 13 }, { 16, 17 } });
        break;
    case N::externalLink:
        p.lines({ { 15, 3 }, { 21, 3 }, { 21, 9 } }).lines({ { 10, 14 }, { 21, 3 } });
        p.M(18, 13).L(18, 19).A(2, false, true, 16, 21).L(5, 21).A(2, false, true, 3, 19);
        p.L(3, 8).A(2, false, true, 5, 6).L(11, 6);
        break;
    case N::logOut:
        p.lines({ { 16, 17 }, { 21, 12 }, { 16, 7 } }).lines({ { 21, 12 }, { 9, 12 } });
        p.M(9, 21).L(5, 21).A(2, false, true, 3, 19).L(3, 5).A(2, false, true, 5, 3).L(9, 3);
        break;
    case N::trash:
    case N::trashCan:
        if (name == N::trash)
            p.lines({ { 3, 6 }, { 21, 6 } });
        p.M(19, 6).L(19, 20).C(19, 21, 18, 22, 17, 22).L(7, 22).C(6, 22, 5, 21, 5, 20).L(5, 6);
        p.M(8, 6).L(8, 4).C(8, 3, 9, 2, 10, 2).L(14, 2).C(15, 2, 16, 3, 16, 4).L(16, 6);
        p.lines({ { 10, 11 }, { 10, 17 } }).lines({ { 14, 11 }, { 14, 17 } });
        break;
    case N::luTrash:
        p.lines({ { 10, 11 }, { 10, 17 } }).lines({ { 14, 11 }, { 14, 17 } });
        p.M(19, 6).L(19, 20).A(2, false, true, 17, 22).L(7, 22).A(2, false, true, 5, 20).L(5, 6);
        p.lines({ { 3, 6 }, { 21, 6 } });
        p.M(8, 6).L(8, 4).A(2, false, true, 10, 2).L(14, 2).A(2, false, true, 16, 4).L(16, 6);
        break;
    case N::mic:
        p.M(12, 1).A(3, false, false, 9, 4).L(9, 12).A(3, false, false, 15, 12).L(15, 4);
        p.A(3, false, false, 12, 1).Z();
        p.M(19, 10).L(19, 12).A(7, false, true, 5, 12).L(5, 10);
        p.lines({ { 12, 19 }, { 12, 23 } }).lines({ { 8, 23 }, { 16, 23 } });
        break;
    case N::luMic:
        p.rrect(9, 2, 6, 13, 3);
        p.M(19, 10).L(19, 12).A(7, false, true, 5, 12).L(5, 10);
        p.lines({ { 12, 19 }, { 12, 22 } });
        break;
    case N::bell:
        p.M(18, 8).A(6, false, false, 6, 8).C(6, 15, 3, 17, 3, 17).L(21, 17);
        p.C(21, 17, 18, 15, 18, 8);
        p.M(13.73, 21).A(2, false, true, 10.27, 21);
        break;
    case N::globe:
        p.ellipse(2, 2, 20, 20).lines({ { 2, 12 }, { 22, 12 } });
        p.M(12, 2).A(14.5, false, true, 12, 22).A(14.5, false, true, 12, 2).Z();
        break;
    case N::lock:
        p.rrect(3, 11, 18, 11, 2);
        p.M(7, 11).L(7, 7).A(5, false, true, 17, 7).L(17, 11);
        break;
    case N::link:
        p.M(10, 13).A(5, false, false, 17.54, 13.54).L(20.54, 10.54);
        p.A(5, false, false, 13.47, 3.47).L(11.75, 5.18);
        p.M(14, 11).A(5, false, false, 6.46, 10.46).L(3.46, 13.46);
        p.A(5, false, false, 10.53, 20.53).L(12.24, 18.82);
        break;
    case N::userRound:
        p.ellipse(8, 4, 8, 8);
        p.M(20, 21).A(8, false, false, 4, 21);
        break;
    case N::users:
        p.ellipse(5, 3, 8, 8);
        p.M(16, 21).L(16, 19).A(4, false, false, 12, 15).L(6, 15).A(4, false, false, 2, 19);
        p.L(2, 21);
        p.M(16, 3.128).A(4, false, true, 16, 10.872);
        p.M(22, 21).L(22, 19).A(4, false, false, 19, 15.13);
        break;
    case N::luSettings:
        p.M(9.671, 4.136)
            .A(2.34, false, true, 14.33, 4.136)
            .A(2.34, false, false, 17.649, 6.051)
            .A(2.34, false, true, 19.979, 10.084)
            .A(2.34, false, false, 19.979, 13.915)
            .A(2.34, false, true, 17.649, 17.948)
            .A(2.34, false, false, 14.33, 19.863)
            .A(2.34, false, true, 9.671, 19.863)
            .A(2.34, false, false, 6.351, 17.948)
            .A(2.34, false, true, 4.021, 13.915)
            .A(2.34, false, false, 4.021, 10.084)
            .A(2.34, false, true, 6.35, 6.051)
            .A(2.34, false, false, 9.671, 4.136)
            .Z();
        p.ellipse(9, 9, 6, 6);
        break;
    case N::rocket:
        p.M(4.5, 16.5).C(3, 17.76, 2.5, 21.5, 2.5, 21.5).C(2.5, 21.5, 6.24, 21, 7.5, 19.5);
        p.C(8.21, 18.66, 8.2, 17.37, 7.41, 16.59).A(2.18, false, false, 4.5, 16.5).Z();
        p.M(12, 15).L(9, 12).A(22, false, true, 11, 8.05).A(12.88, false, true, 22, 2);
        p.C(22, 4.72, 21.22, 9.5, 16, 13).A(22.35, false, true, 12, 15).Z();
        p.M(9, 12).L(4, 12).C(4, 12, 4.55, 8.97, 6, 8).C(7.62, 6.92, 11, 8, 11, 8);
        p.M(12, 15).L(12, 20).C(12, 20, 15.03, 19.45, 16, 18).C(17.08, 16.38, 16, 13, 16, 13);
        break;
    case N::rotateCcw:
        rotateArc(p);
        break;
    case N::history:
        rotateArc(p);
        p.lines({ { 12, 7 }, { 12, 12 }, { 16, 14 } });
        break;
    case N::refreshCw:
        p.M(3, 12).A(9, false, true, 12, 3).A(9.75, false, true, 18.74, 5.74).L(21, 8);
        p.lines({ { 21, 3 }, { 21, 8 }, { 16, 8 } });
        p.M(21, 12).A(9, false, true, 12, 21).A(9.75, false, true, 5.26, 18.26).L(3, 16);
        p.lines({ { 8, 16 }, { 3, 16 }, { 3, 21 } });
        break;
    case N::loader:
        p.arc(12, 12, 9, 0, 288);
        break;
    case N::thumbsUp:
        return thumbsUpPath();
    case N::thumbsDown:
        return QTransform(-1, 0, 0, -1, 24, 24).map(thumbsUpPath());
    case N::bold:
        p.M(6, 12).L(15, 12).A(4, false, true, 15, 20).L(7, 20).A(1, false, true, 6, 19);
        p.L(6, 5).A(1, false, true, 7, 4).L(14, 4).A(4, false, true, 14, 12);
        break;
    case N::underline:
        p.M(6, 4).L(6, 10).A(6, false, false, 18, 10).L(18, 4);
        p.lines({ { 4, 20 }, { 20, 20 } });
        break;
    case N::strikethrough:
        p.M(16, 4).L(9, 4).A(3, false, false, 6.17, 8);
        p.M(14, 12).A(4, false, true, 14, 20).L(6, 20);
        p.lines({ { 4, 12 }, { 20, 12 } });
        break;
    case N::sparkle:
        sparkleStar(p);
        break;
    case N::sparkles:
        sparkleStar(p);
        p.lines({ { 20, 2 }, { 20, 6 } }).lines({ { 22, 4 }, { 18, 4 } }).ellipse(2, 18, 4, 4);
        break;
    case N::mail:
        p.M(22, 7).L(13.009, 12.727).A(2, false, true, 11, 12.727).L(2, 7);
        p.rrect(2, 4, 20, 16, 2);
        break;
    case N::pencilLine:
        p.lines({ { 13, 21 }, { 21, 21 } }).lines({ { 15, 5 }, { 19, 9 } });
        p.M(21.174, 6.812).A(1, false, false, 17.188, 2.825).L(3.842, 16.174);
        p.A(2, false, false, 3.342, 17.004).L(2.021, 21.356).A(0.5, false, false, 2.644, 21.978);
        p.L(6.997, 20.658).A(2, false, false, 7.827, 20.161).Z();
        break;
    case N::plug:
        p.lines({ { 9, 8 }, { 9, 2 } }).lines({ { 15, 8 }, { 15, 2 } });
        p.M(7, 8).L(17, 8).A(1, false, true, 18, 9).L(18, 13).A(4, false, true, 14, 17);
        p.L(10, 17).A(4, false, true, 6, 13).L(6, 9).A(1, false, true, 7, 8).Z();
        p.lines({ { 12, 22 }, { 12, 17 } });
        break;
    case N::video:
        p.M(16, 13).L(21.223, 16.482).A(0.5, false, false, 22, 16.066).L(22, 7.87);
        p.A(0.5, false, false, 21.248, 7.438).L(16, 10.5);
        p.rrect(2, 6, 14, 12, 2);
        break;
    case N::send:
        p.M(14.536, 21.686).A(0.5, false, false, 15.473, 21.662).L(21.973, 2.662);
        p.A(0.496, false, false, 21.338, 2.027).L(2.338, 8.527);
        p.A(0.5, false, false, 2.314, 9.464).L(10.244, 12.644);
        p.A(2, false, true, 11.356, 13.754).Z();
        p.lines({ { 21.854, 2.147 }, { 10.914, 13.086 } });
        break;
    case N::smile:
        p.ellipse(2, 2, 20, 20);
        p.M(8, 14).C(9, 15.5, 10.5, 16, 12, 16).C(13.5, 16, 15, 15.5, 16, 14);
        p.lines({ { 9, 9 }, { 9.01, 9 } }).lines({ { 15, 9 }, { 15.01, 9 } });
        break;
    case N::reply:
        p.lines({ { 9, 17 }, { 4, 12 }, { 9, 7 } });
        p.M(20, 18).L(20, 16).A(4, false, false, 16, 12).L(4, 12);
        break;
    case N::textCursor:
        p.M(17, 22).L(16, 22).A(4, false, true, 12, 18).A(4, false, true, 8, 22).L(7, 22);
        p.M(7, 2).L(8, 2).A(4, false, true, 12, 6).A(4, false, true, 16, 2).L(17, 2);
        p.lines({ { 12, 6 }, { 12, 18 } }).lines({ { 9, 12 }, { 15, 12 } });
        break;
    case N::photo:
        p.rrect(3, 3, 18, 18, 2);
        p.ellipse(7, 7, 4, 4);
        p.lines({ { 21, 15 }, { 17.914, 11.914 } });
        p.M(17.914, 11.914).A(2, false, false, 15.086, 11.914).L(6, 21);
        break;
    }
    return p.path();
}

} // namespace

std::array<VeskoIconName, veskoIconCount> allVeskoIconNames()
{
    std::array<VeskoIconName, veskoIconCount> names {};
    for (int i = 0; i < veskoIconCount; ++i)
        names[i] = static_cast<VeskoIconName>(i);
    return names;
}

QString rawValue(VeskoIconName name)
{
    return QString::fromLatin1(iconNames[static_cast<int>(name)]);
}

std::optional<VeskoIconName> veskoIconNameFromRawValue(QStringView raw)
{
    for (int i = 0; i < veskoIconCount; ++i) {
        if (raw == QLatin1String(iconNames[i]))
            return static_cast<VeskoIconName>(i);
    }
    return std::nullopt;
}

bool isSolidIcon(VeskoIconName name)
{
    switch (name) {
    case VeskoIconName::play:
    case VeskoIconName::pause:
    case VeskoIconName::pauseBars:
    case VeskoIconName::notesBars:
    case VeskoIconName::squareFilled:
        return true;
    default:
        return false;
    }
}

QPainterPath iconPath(VeskoIconName name)
{
    // Outlines are built once; every later request copies the shared path.
    static const auto cache = [] {
        std::array<QPainterPath, veskoIconCount> paths;
        for (int i = 0; i < veskoIconCount; ++i)
            paths[i] = outline(static_cast<VeskoIconName>(i));
        return paths;
    }();
    return cache[static_cast<int>(name)];
}

QPainterPath iconShapePath(VeskoIconName name, const QRectF &rect)
{
    const qreal scale = std::min(rect.width(), rect.height()) / 24.0;
    QTransform transform;
    transform.translate(rect.left(), rect.top());
    transform.scale(scale, scale);
    return transform.map(iconPath(name));
}

} // namespace vesko
