/*
 * Paints one animation frame of the character into a square image. drawFrame turns the frame
 * number into a phase of the loop, derives the pose from it with wave and pulse, and calls the
 * part painters from back to front: body, eyes, mouth, then extras. Sizes are fractions of a
 * radius, so the parts scale together. The painters share one QPainter and leave their pen and
 * brush behind, so each sets its own before drawing.
 */
#include "mascot_drawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace vesko::mascot {

namespace {

// The view's own background shows around the character, so that the clip sits in its ring.
const QColor kBackground(241, 235, 225);
const QColor kBodyLight(255, 196, 150);
const QColor kBodyDark(236, 140, 92);
const QColor kInk(52, 40, 34);
const QColor kCheek(240, 110, 110, 90);
const QColor kAccent(47, 107, 255);

// One full sine per unit of phase: 0 at phase 0, 1 at 0.25, and back to 0 at 1. Only whole
// multiples of the phase may be passed if the loop is to close.
double wave(double phase)
{
    return std::sin(2 * M_PI * phase);
}

// A smooth 0..1..0 pulse around `centre` (a phase in 0..1), `width` wide, wrapping round.
double pulse(double phase, double centre, double width)
{
    // The shorter way round the loop counts: phase 0.95 and centre 0.05 are 0.9 apart directly but
    // 0.1 across the seam. Both have to lie in 0..1.
    double distance = std::fabs(phase - centre);
    distance = std::min(distance, 1 - distance);
    if (distance >= width)
        return 0;
    // Half a cosine, 1 at the centre and 0 at distance width, so it meets the zero outside without
    // a jump. The pulse reaches width to each side: centre 0.2 and width 0.25 give 0.5 at phase
    // 0.325.
    return 0.5 + 0.5 * std::cos(M_PI * distance / width);
}

// A positive squash widens and flattens by the same share, which keeps the apparent volume nearly
// constant: radius 48 and squash 0.05 give a half-width of 50.4 and a half-height of 45.6.
void drawBody(QPainter &painter, QPointF centre, double radius, double squash)
{
    QPainterPath body;
    const double width = radius * (1 + squash);
    const double height = radius * (1 - squash);
    // A soft droplet: rounder at the bottom, a little narrower on top.
    body.moveTo(centre.x(), centre.y() - height * 1.02);
    body.cubicTo(centre.x() + width * 0.62, centre.y() - height * 1.02, centre.x() + width * 1.02,
                 centre.y() - height * 0.42, centre.x() + width, centre.y() + height * 0.18);
    // The control points on either side of each joint lie on one line through it, here (-0.02,
    // 0.6) both arriving and leaving, so the outline has no corner. Change them in pairs, and
    // mirror the change on the left half.
    body.cubicTo(centre.x() + width * 0.98, centre.y() + height * 0.78, centre.x() + width * 0.52,
                 centre.y() + height, centre.x(), centre.y() + height);
    body.cubicTo(centre.x() - width * 0.52, centre.y() + height, centre.x() - width * 0.98,
                 centre.y() + height * 0.78, centre.x() - width, centre.y() + height * 0.18);
    body.cubicTo(centre.x() - width * 1.02, centre.y() - height * 0.42, centre.x() - width * 0.62,
                 centre.y() - height * 1.02, centre.x(), centre.y() - height * 1.02);

    // A soft shadow on the ground.
    QRadialGradient ground(QPointF(centre.x(), centre.y() + height * 1.05), width * 0.9);
    ground.setColorAt(0, QColor(120, 90, 60, 70));
    ground.setColorAt(1, QColor(120, 90, 60, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawEllipse(QPointF(centre.x(), centre.y() + height * 1.05), width * 0.9,
                        height * 0.18);

    QLinearGradient fill(centre.x(), centre.y() - height, centre.x(), centre.y() + height);
    fill.setColorAt(0, kBodyLight);
    fill.setColorAt(1, kBodyDark);
    painter.setBrush(fill);
    painter.drawPath(body);

    // Light from the top left.
    QRadialGradient sheen(QPointF(centre.x() - width * 0.38, centre.y() - height * 0.55),
                          width * 0.55);
    sheen.setColorAt(0, QColor(255, 255, 255, 120));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(sheen);
    painter.drawPath(body);
}

// look moves the eyes by up to 0.08 of the radius per unit, with positive y pointing down;
// openness runs from 0, shut, to 1.
void drawEyes(QPainter &painter, QPointF centre, double radius, QPointF look, double openness)
{
    const double spacing = radius * 0.36;
    const double eyeWidth = radius * 0.14;
    // The floor of 0.08 leaves a thin dark slit when the eyes are shut; at 0 they would vanish.
    const double eyeHeight = radius * 0.2 * std::max(0.08, openness);
    for (int side : { -1, 1 }) {
        const QPointF eye(centre.x() + side * spacing + look.x() * radius * 0.08,
                          centre.y() - radius * 0.12 + look.y() * radius * 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kInk);
        painter.drawEllipse(eye, eyeWidth, eyeHeight);
        // The glint's size follows the eye's width, not its height, so it would stick out of a
        // nearly shut eye.
        if (openness > 0.4) {
            painter.setBrush(QColor(255, 255, 255, 230));
            painter.drawEllipse(eye + QPointF(-eyeWidth * 0.3, -eyeHeight * 0.35), eyeWidth * 0.32,
                                eyeWidth * 0.32);
        }
        // The cheeks ignore look: they belong to the face and stay put while the eyes wander.
        painter.setBrush(kCheek);
        painter.drawEllipse(QPointF(centre.x() + side * spacing * 1.45, centre.y() + radius * 0.18),
                            radius * 0.14, radius * 0.08);
    }
}

// Above 0.05, open selects a filled oval and smile has no effect; otherwise the mouth is a curve,
// straight at smile 0.
void drawMouth(QPainter &painter, QPointF centre, double radius, double smile, double open)
{
    QPen pen(kInk, radius * 0.06, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double width = radius * 0.2;
    const QPointF mouth(centre.x(), centre.y() + radius * 0.16);
    if (open > 0.05) {
        painter.setBrush(kInk);
        painter.drawEllipse(mouth + QPointF(0, radius * 0.02), width * 0.45, width * 0.3 * open);
        return;
    }
    QPainterPath path;
    path.moveTo(mouth.x() - width, mouth.y());
    // A quadratic curve dips half as far as its control point: with radius 48 and smile 0.9 the
    // control lies about 6 pixels down and the middle of the mouth about 3.
    path.quadTo(mouth.x(), mouth.y() + radius * 0.14 * smile, mouth.x() + width, mouth.y());
    painter.drawPath(path);
}

void drawThoughtDots(QPainter &painter, QPointF origin, double radius, double phase)
{
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // The peaks fall at phases 0.15, 0.48 and 0.82, a third of a loop apart. Each pulse
        // reaches 0.22 to either side, so neighbours overlap, and the first and last carry across
        // the seam through the wrap in pulse.
        const double lift = pulse(phase, i / 3.0 + 0.15, 0.22);
        const QPointF dot(origin.x() + i * radius * 0.24,
                          origin.y() - i * radius * 0.12 - lift * radius * 0.1);
        QColor colour = kInk;
        colour.setAlphaF(0.35 + 0.55 * lift);
        painter.setBrush(colour);
        painter.drawEllipse(dot, radius * (0.055 + 0.02 * i), radius * (0.055 + 0.02 * i));
    }
}

void drawGear(QPainter &painter, QPointF centre, double radius, double angle)
{
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate between tooth tip and gap. Each step adds a flat
    // edge spanning 0.9 of its angle, and the remaining tenth becomes the steep flank to the next
    // one.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = angle + i * M_PI / teeth;
        const double r = i % 2 == 0 ? radius : radius * 0.78;
        const double spread = M_PI / teeth * 0.45;
        const QPointF p1(centre.x() + r * std::cos(a - spread),
                         centre.y() + r * std::sin(a - spread));
        const QPointF p2(centre.x() + r * std::cos(a + spread),
                         centre.y() + r * std::sin(a + spread));
        if (i == 0)
            gear.moveTo(p1);
        else
            gear.lineTo(p1);
        gear.lineTo(p2);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, radius * 0.34, radius * 0.34);
    // With odd-even filling the inner circle is cut out as the axle hole, whichever way it winds.
    gear.setFillRule(Qt::OddEvenFill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawPath(gear);
}

// strength drives both opacity and size, from 0.6 of size up to all of it, so a spark grows as it
// appears.
void drawSparkle(QPainter &painter, QPointF centre, double size, double strength)
{
    if (strength <= 0.01)
        return;
    QColor colour(255, 205, 90);
    colour.setAlphaF(std::clamp(strength, 0.0, 1.0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPainterPath star;
    const double s = size * (0.6 + 0.4 * strength);
    star.moveTo(centre.x(), centre.y() - s);
    // Each curve is pulled towards the centre, which hollows the sides and leaves four sharp
    // points.
    star.quadTo(centre.x(), centre.y(), centre.x() + s, centre.y());
    star.quadTo(centre.x(), centre.y(), centre.x(), centre.y() + s);
    star.quadTo(centre.x(), centre.y(), centre.x() - s, centre.y());
    star.quadTo(centre.x(), centre.y(), centre.x(), centre.y() - s);
    painter.drawPath(star);
}

} // namespace

// frames has to be positive and frame in 0..frames-1. Any state other than "thinking" and
// "working" is drawn as idle.
QImage drawFrame(const QString &state, int frame, int frames)
{
    QImage image(kFrameSize, kFrameSize, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill has to come before any painting.
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The phase stops short of 1: the last of 72 frames is at 71/72, and the next step is frame 0
    // again, so no pose is shown twice at the seam.
    const double phase = double(frame) / frames;
    const double radius = kFrameSize * 0.3;
    QPointF centre(kFrameSize * 0.5, kFrameSize * 0.56);

    if (state == QLatin1String("thinking")) {
        // Swaying gently, eyes up and to the side, thought dots rising one after another.
        const double sway = wave(phase);
        centre += QPointF(sway * radius * 0.04, -std::fabs(wave(phase)) * radius * 0.03);
        drawBody(painter, centre, radius, 0.02 * wave(phase * 2));
        drawEyes(painter, centre, radius, QPointF(0.7 + 0.2 * sway, -0.9), 1.0);
        drawMouth(painter, centre, radius, 0.25, 0);
        drawThoughtDots(painter, centre + QPointF(radius * 0.62, -radius * 1.0), radius, phase);
    } else if (state == QLatin1String("working")) {
        // Bouncing at work, a gear turning and sparks coming off it.
        const double bounce = std::fabs(wave(phase));
        centre += QPointF(0, -bounce * radius * 0.08);
        // Widest at the bottom of the bounce, with squash 0.03, and slightly stretched at the top,
        // with -0.02. The absolute value of the sine makes two bounces per loop.
        drawBody(painter, centre, radius, 0.05 * (1 - bounce) - 0.02);
        drawEyes(painter, centre, radius, QPointF(-0.5, 0.3), 0.55);
        drawMouth(painter, centre, radius, 0, 0.5 + 0.3 * bounce);
        const QPointF gearCentre(kFrameSize * 0.24, kFrameSize * 0.24);
        // A quarter turn per loop is exactly two of the eight 45-degree teeth, so the last frame
        // leads into the first. Another tooth count has to keep a quarter turn a whole number of
        // teeth.
        drawGear(painter, gearCentre, radius * 0.34, 2 * M_PI * phase / 4);
        // The two sparks take turns: this one is visible from phase 0.95 through 0.45, the other
        // from 0.45 to 0.95.
        drawSparkle(painter, gearCentre + QPointF(radius * 0.55, -radius * 0.1), radius * 0.12,
                    pulse(phase, 0.2, 0.25));
        drawSparkle(painter, gearCentre + QPointF(radius * 0.2, radius * 0.5), radius * 0.1,
                    pulse(phase, 0.7, 0.25));
    } else {
        // Breathing, with a blink once a loop.
        const double breath = wave(phase);
        drawBody(painter, centre, radius, 0.025 * breath);
        // Over 72 frames the blink touches frames 56 to 62, about 0.3 seconds at 24 per second. At
        // frame 59 openness is almost 0 and drawEyes shows its slit.
        const double blink = 1 - pulse(phase, 0.82, 0.045);
        drawEyes(painter, centre, radius, QPointF(0, 0), blink);
        drawMouth(painter, centre, radius, 0.9, 0);
    }
    // The painter has to let go of the image before it is returned, since its destructor runs only
    // after the return value is made.
    painter.end();
    return image;
}

} // namespace vesko::mascot
