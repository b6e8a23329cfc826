#pragma once

#include "design/color_tokens.h"
#include "design/theme_preference.h"

#include <QColor>
#include <QFont>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vesko {

class ThemeState;

// The design system as views see it: every colour token resolved against the current appearance
// (each notifies when the appearance flips), the colour builders, the fonts and the motion
// values. One instance per QML engine, all following the one process-wide ThemeState.
//
// The builders (dynamicHexColor, borderTint, shadowTint, overlayTint, veilTint, greyColor,
// rgbColor) are functions held in properties, so that a binding calling them re-evaluates when
// the appearance changes: Theme.borderTint(0x000000, 0.06).
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged)
    Q_PROPERTY(QString preference READ preference WRITE setPreference NOTIFY preferenceChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

    // Motion: durations in milliseconds, zero while reduce motion is on; curves as the
    // easing.bezierCurve lists of QML animations.
    Q_PROPERTY(int quickEaseDuration READ quickEaseDuration NOTIFY reduceMotionChanged)
    Q_PROPERTY(QVariantList quickEaseCurve READ quickEaseCurve CONSTANT)
    Q_PROPERTY(QVariantList entranceCurve READ entranceCurve CONSTANT)
    Q_PROPERTY(QVariantList shimmerCurve READ shimmerCurve CONSTANT)
    // The desktop's plain ease-out (0, 0, 0.58, 1) and ease-in-out (0.42, 0, 0.58, 1), for views
    // whose motion is one of those rather than the kit's quick ease.
    Q_PROPERTY(QVariantList easeOutCurve READ easeOutCurve CONSTANT)
    Q_PROPERTY(QVariantList easeInOutCurve READ easeInOutCurve CONSTANT)

    Q_PROPERTY(QJSValue dynamicHexColor READ dynamicHexColorFunction CONSTANT)
    Q_PROPERTY(QJSValue borderTint READ borderTintFunction CONSTANT)
    Q_PROPERTY(QJSValue shadowTint READ shadowTintFunction CONSTANT)
    Q_PROPERTY(QJSValue overlayTint READ overlayTintFunction CONSTANT)
    Q_PROPERTY(QJSValue veilTint READ veilTintFunction CONSTANT)
    Q_PROPERTY(QJSValue greyColor READ greyColorFunction CONSTANT)
    Q_PROPERTY(QJSValue rgbColor READ rgbColorFunction CONSTANT)
    Q_PROPERTY(QJSValue token READ tokenFunction CONSTANT)

    Q_PROPERTY(QColor signInPaper READ signInPaper NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInSurfaceHover READ signInSurfaceHover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInSurface READ signInSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInInk READ signInInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInOnInk READ signInOnInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInInkSoft READ signInInkSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInInkMuted READ signInInkMuted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInInkFaint READ signInInkFaint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInBorder READ signInBorder NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInHairline READ signInHairline NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInAccent READ signInAccent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInDanger READ signInDanger NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInDangerSurface READ signInDangerSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInDangerBorder READ signInDangerBorder NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInSuccess READ signInSuccess NOTIFY appearanceChanged)
    Q_PROPERTY(QColor signInSuccessSurface READ signInSuccessSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor paper READ paper NOTIFY appearanceChanged)
    Q_PROPERTY(QColor paperDeep READ paperDeep NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surfaceRaised READ surfaceRaised NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surfaceTop READ surfaceTop NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surfaceSubtle READ surfaceSubtle NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surfaceSidebar READ surfaceSidebar NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surfaceMuted READ surfaceMuted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surfaceOverlay READ surfaceOverlay NOTIFY appearanceChanged)
    Q_PROPERTY(QColor switchKnob READ switchKnob NOTIFY appearanceChanged)
    Q_PROPERTY(QColor skeleton READ skeleton NOTIFY appearanceChanged)
    Q_PROPERTY(QColor skeletonStrong READ skeletonStrong NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shimmerEdge READ shimmerEdge NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shimmerMid READ shimmerMid NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shimmerPeak READ shimmerPeak NOTIFY appearanceChanged)
    Q_PROPERTY(QColor border READ border NOTIFY appearanceChanged)
    Q_PROPERTY(QColor borderSoft READ borderSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY appearanceChanged)
    Q_PROPERTY(QColor toolbarSeparator READ toolbarSeparator NOTIFY appearanceChanged)
    Q_PROPERTY(QColor toolbarBorder READ toolbarBorder NOTIFY appearanceChanged)
    Q_PROPERTY(QColor toolbarBorderHover READ toolbarBorderHover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillSubtle READ fillSubtle NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillMuted READ fillMuted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillStrong READ fillStrong NOTIFY appearanceChanged)
    Q_PROPERTY(QColor rowHover READ rowHover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor rowSelected READ rowSelected NOTIFY appearanceChanged)
    Q_PROPERTY(QColor listSelected READ listSelected NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tabSelected READ tabSelected NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillSelected READ fillSelected NOTIFY appearanceChanged)
    Q_PROPERTY(QColor railHover READ railHover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY appearanceChanged)
    Q_PROPERTY(QColor onInk READ onInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkSoft READ inkSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkStrong READ inkStrong NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkAbsolute READ inkAbsolute NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkStone READ inkStone NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkStoneSoft READ inkStoneSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkStoneMuted READ inkStoneMuted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkStoneFaint READ inkStoneFaint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkStoneFainter READ inkStoneFainter NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkStoneGhost READ inkStoneGhost NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral900 READ neutral900 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral800 READ neutral800 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral700 READ neutral700 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral600 READ neutral600 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral500 READ neutral500 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral400 READ neutral400 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral300 READ neutral300 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral200 READ neutral200 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral100 READ neutral100 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor neutral50 READ neutral50 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor gray100 READ gray100 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor gray300 READ gray300 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor gray400 READ gray400 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor gray500 READ gray500 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor gray600 READ gray600 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor gray700 READ gray700 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentDeep READ accentDeep NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentSurface READ accentSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor accentLight READ accentLight NOTIFY appearanceChanged)
    Q_PROPERTY(QColor teal READ teal NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tealBright READ tealBright NOTIFY appearanceChanged)
    Q_PROPERTY(QColor indigo READ indigo NOTIFY appearanceChanged)
    Q_PROPERTY(QColor emerald READ emerald NOTIFY appearanceChanged)
    Q_PROPERTY(QColor emeraldDeep READ emeraldDeep NOTIFY appearanceChanged)
    Q_PROPERTY(QColor success READ success NOTIFY appearanceChanged)
    Q_PROPERTY(QColor successSurface READ successSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor blueSurface READ blueSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor slate400 READ slate400 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor slate500 READ slate500 NOTIFY appearanceChanged)
    Q_PROPERTY(QColor amber READ amber NOTIFY appearanceChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dangerStrong READ dangerStrong NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dangerSurface READ dangerSurface NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dangerSurfaceStrong READ dangerSurfaceStrong NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dangerBorder READ dangerBorder NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dangerInk READ dangerInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dangerBright READ dangerBright NOTIFY appearanceChanged)
    Q_PROPERTY(QColor dangerSoft READ dangerSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor logoInk READ logoInk NOTIFY appearanceChanged)
    Q_PROPERTY(QColor logoPaper READ logoPaper NOTIFY appearanceChanged)
    Q_PROPERTY(QColor logoPaperWarm READ logoPaperWarm NOTIFY appearanceChanged)
    Q_PROPERTY(QColor logoInkSoft READ logoInkSoft NOTIFY appearanceChanged)
    Q_PROPERTY(QColor logoShade READ logoShade NOTIFY appearanceChanged)
    Q_PROPERTY(QColor logoGlint READ logoGlint NOTIFY appearanceChanged)
    Q_PROPERTY(QColor white READ white NOTIFY appearanceChanged)
    Q_PROPERTY(QColor blueStatic READ blueStatic NOTIFY appearanceChanged)
    Q_PROPERTY(QColor skyStatic READ skyStatic NOTIFY appearanceChanged)
    Q_PROPERTY(QColor emeraldStatic READ emeraldStatic NOTIFY appearanceChanged)
    Q_PROPERTY(QColor brandMarkEdge READ brandMarkEdge NOTIFY appearanceChanged)
    Q_PROPERTY(QColor toastEdge READ toastEdge NOTIFY appearanceChanged)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY appearanceChanged)
    Q_PROPERTY(QColor shareLinkText READ shareLinkText NOTIFY appearanceChanged)
    Q_PROPERTY(QColor brandMarkSheen READ brandMarkSheen NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkBody READ inkBody NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkCode READ inkCode NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkMuted READ inkMuted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkTertiary READ inkTertiary NOTIFY appearanceChanged)
    Q_PROPERTY(QColor codeFill READ codeFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor checkboxFill READ checkboxFill NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkInverse READ inkInverse NOTIFY appearanceChanged)
    Q_PROPERTY(QColor fillQuietHover READ fillQuietHover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor inkFillHover READ inkFillHover NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tabTrack READ tabTrack NOTIFY appearanceChanged)
    Q_PROPERTY(QColor tabThumb READ tabThumb NOTIFY appearanceChanged)
    Q_PROPERTY(QColor countBadge READ countBadge NOTIFY appearanceChanged)
    Q_PROPERTY(QColor countBadgeSelected READ countBadgeSelected NOTIFY appearanceChanged)
    Q_PROPERTY(QColor surfaceFrosted READ surfaceFrosted NOTIFY appearanceChanged)
    Q_PROPERTY(QColor avatarBlueDeep READ avatarBlueDeep NOTIFY appearanceChanged)
    Q_PROPERTY(QColor avatarRose READ avatarRose NOTIFY appearanceChanged)
    Q_PROPERTY(QColor avatarRoseDeep READ avatarRoseDeep NOTIFY appearanceChanged)
    Q_PROPERTY(QColor avatarHighlight READ avatarHighlight NOTIFY appearanceChanged)
    Q_PROPERTY(QColor onDanger READ onDanger NOTIFY appearanceChanged)
    Q_PROPERTY(QColor noticeAmber READ noticeAmber NOTIFY appearanceChanged)
    Q_PROPERTY(QColor noticeAmberText READ noticeAmberText NOTIFY appearanceChanged)

public:
    explicit Theme(ThemeState *state, QObject *parent = nullptr);
    static Theme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    bool dark() const;
    QString preference() const;
    void setPreference(const QString &raw);
    bool reduceMotion() const;

    int quickEaseDuration() const;
    QVariantList quickEaseCurve() const;
    QVariantList entranceCurve() const;
    QVariantList shimmerCurve() const;
    QVariantList easeOutCurve() const { return { 0.0, 0.0, 0.58, 1.0, 1.0, 1.0 }; }
    QVariantList easeInOutCurve() const { return { 0.42, 0.0, 0.58, 1.0, 1.0, 1.0 }; }

    QColor color(ColorToken token) const;
    // A token by its name ("paper", "neutral500") in the given appearance; an unknown name gives
    // an invalid colour. QML calls Theme.token(name), which follows the appearance.
    Q_INVOKABLE QColor resolveToken(const QString &name, bool dark) const;

    // A duration of the kit's motion: the given one, or zero while reduce motion is on.
    Q_INVOKABLE int motion(int milliseconds) const;
    // A duration of a fade that only changes opacity: the given one in both settings, since
    // reduce motion stills what moves and scales, while a view still comes and goes softly.
    Q_INVOKABLE int fade(int milliseconds) const;
    // Where a shimmer's sweep stands `seconds` after it started, sweeping once every `period`
    // seconds along the shimmer curve: 0 at the start of each sweep, rising to 1 at its end.
    Q_INVOKABLE double shimmerPhase(double seconds, double period) const;
    // The same for a sweep along another cubic curve, given as an easing.bezierCurve list
    // (Theme.easeInOutCurve); a list that is no such curve gives the shimmer curve's phase.
    Q_INVOKABLE double loopPhase(double seconds, double period, const QVariantList &curve) const;

    Q_INVOKABLE QFont appFont(const QString &name, double size) const;
    // opticalSize: a number, or undefined/null for none.
    Q_INVOKABLE QFont variableFont(const QString &name, double size, double weight,
                                   const QJSValue &opticalSize = QJSValue()) const;
    Q_INVOKABLE int fontWeight(double value) const;
    // The point size that draws text `designSize` logical pixels tall, for font.pointSize.
    Q_INVOKABLE double pointSize(double designSize) const;
    // The system UI font at a design size and weight.
    Q_INVOKABLE QFont systemFont(double size, int weight = 400) const;
    // The system's fixed-pitch font at a design size and weight.
    Q_INVOKABLE QFont monospacedFont(double size, int weight = 400) const;
    Q_INVOKABLE QString satoshiFaceName(int weight) const;

    // What the builder functions call, with the appearance passed in by the caller.
    Q_INVOKABLE QColor resolveDynamicHexColor(double lightHex, double darkHex, double alpha,
                                              bool dark) const;
    Q_INVOKABLE QColor resolveBorderTint(double hex, double alpha, bool dark) const;
    Q_INVOKABLE QColor resolveShadowTint(double hex, double alpha, bool dark) const;
    Q_INVOKABLE QColor resolveOverlayTint(double hex, double alpha, bool dark) const;
    Q_INVOKABLE QColor resolveVeilTint(double alpha, bool dark) const;
    Q_INVOKABLE QColor resolveGreyColor(double white, double alpha) const;
    Q_INVOKABLE QColor resolveRgbColor(double red, double green, double blue) const;

    QColor signInPaper() const { return color(ColorToken::signInPaper); }
    QColor signInSurfaceHover() const { return color(ColorToken::signInSurfaceHover); }
    QColor signInSurface() const { return color(ColorToken::signInSurface); }
    QColor signInInk() const { return color(ColorToken::signInInk); }
    QColor signInOnInk() const { return color(ColorToken::signInOnInk); }
    QColor signInInkSoft() const { return color(ColorToken::signInInkSoft); }
    QColor signInInkMuted() const { return color(ColorToken::signInInkMuted); }
    QColor signInInkFaint() const { return color(ColorToken::signInInkFaint); }
    QColor signInBorder() const { return color(ColorToken::signInBorder); }
    QColor signInHairline() const { return color(ColorToken::signInHairline); }
    QColor signInAccent() const { return color(ColorToken::signInAccent); }
    QColor signInDanger() const { return color(ColorToken::signInDanger); }
    QColor signInDangerSurface() const { return color(ColorToken::signInDangerSurface); }
    QColor signInDangerBorder() const { return color(ColorToken::signInDangerBorder); }
    QColor signInSuccess() const { return color(ColorToken::signInSuccess); }
    QColor signInSuccessSurface() const { return color(ColorToken::signInSuccessSurface); }
    QColor paper() const { return color(ColorToken::paper); }
    QColor paperDeep() const { return color(ColorToken::paperDeep); }
    QColor surface() const { return color(ColorToken::surface); }
    QColor surfaceRaised() const { return color(ColorToken::surfaceRaised); }
    QColor surfaceTop() const { return color(ColorToken::surfaceTop); }
    QColor surfaceSubtle() const { return color(ColorToken::surfaceSubtle); }
    QColor surfaceSidebar() const { return color(ColorToken::surfaceSidebar); }
    QColor surfaceMuted() const { return color(ColorToken::surfaceMuted); }
    QColor surfaceOverlay() const { return color(ColorToken::surfaceOverlay); }
    QColor switchKnob() const { return color(ColorToken::switchKnob); }
    QColor skeleton() const { return color(ColorToken::skeleton); }
    QColor skeletonStrong() const { return color(ColorToken::skeletonStrong); }
    QColor shimmerEdge() const { return color(ColorToken::shimmerEdge); }
    QColor shimmerMid() const { return color(ColorToken::shimmerMid); }
    QColor shimmerPeak() const { return color(ColorToken::shimmerPeak); }
    QColor border() const { return color(ColorToken::border); }
    QColor borderSoft() const { return color(ColorToken::borderSoft); }
    QColor divider() const { return color(ColorToken::divider); }
    QColor toolbarSeparator() const { return color(ColorToken::toolbarSeparator); }
    QColor toolbarBorder() const { return color(ColorToken::toolbarBorder); }
    QColor toolbarBorderHover() const { return color(ColorToken::toolbarBorderHover); }
    QColor fillSubtle() const { return color(ColorToken::fillSubtle); }
    QColor fillMuted() const { return color(ColorToken::fillMuted); }
    QColor fillStrong() const { return color(ColorToken::fillStrong); }
    QColor rowHover() const { return color(ColorToken::rowHover); }
    QColor rowSelected() const { return color(ColorToken::rowSelected); }
    QColor listSelected() const { return color(ColorToken::listSelected); }
    QColor tabSelected() const { return color(ColorToken::tabSelected); }
    QColor fillSelected() const { return color(ColorToken::fillSelected); }
    QColor railHover() const { return color(ColorToken::railHover); }
    QColor ink() const { return color(ColorToken::ink); }
    QColor onInk() const { return color(ColorToken::onInk); }
    QColor inkSoft() const { return color(ColorToken::inkSoft); }
    QColor inkStrong() const { return color(ColorToken::inkStrong); }
    QColor inkAbsolute() const { return color(ColorToken::inkAbsolute); }
    QColor inkStone() const { return color(ColorToken::inkStone); }
    QColor inkStoneSoft() const { return color(ColorToken::inkStoneSoft); }
    QColor inkStoneMuted() const { return color(ColorToken::inkStoneMuted); }
    QColor inkStoneFaint() const { return color(ColorToken::inkStoneFaint); }
    QColor inkStoneFainter() const { return color(ColorToken::inkStoneFainter); }
    QColor inkStoneGhost() const { return color(ColorToken::inkStoneGhost); }
    QColor neutral900() const { return color(ColorToken::neutral900); }
    QColor neutral800() const { return color(ColorToken::neutral800); }
    QColor neutral700() const { return color(ColorToken::neutral700); }
    QColor neutral600() const { return color(ColorToken::neutral600); }
    QColor neutral500() const { return color(ColorToken::neutral500); }
    QColor neutral400() const { return color(ColorToken::neutral400); }
    QColor neutral300() const { return color(ColorToken::neutral300); }
    QColor neutral200() const { return color(ColorToken::neutral200); }
    QColor neutral100() const { return color(ColorToken::neutral100); }
    QColor neutral50() const { return color(ColorToken::neutral50); }
    QColor gray100() const { return color(ColorToken::gray100); }
    QColor gray300() const { return color(ColorToken::gray300); }
    QColor gray400() const { return color(ColorToken::gray400); }
    QColor gray500() const { return color(ColorToken::gray500); }
    QColor gray600() const { return color(ColorToken::gray600); }
    QColor gray700() const { return color(ColorToken::gray700); }
    QColor accent() const { return color(ColorToken::accent); }
    QColor accentDeep() const { return color(ColorToken::accentDeep); }
    QColor accentSurface() const { return color(ColorToken::accentSurface); }
    QColor accentLight() const { return color(ColorToken::accentLight); }
    QColor teal() const { return color(ColorToken::teal); }
    QColor tealBright() const { return color(ColorToken::tealBright); }
    QColor indigo() const { return color(ColorToken::indigo); }
    QColor emerald() const { return color(ColorToken::emerald); }
    QColor emeraldDeep() const { return color(ColorToken::emeraldDeep); }
    QColor success() const { return color(ColorToken::success); }
    QColor successSurface() const { return color(ColorToken::successSurface); }
    QColor blueSurface() const { return color(ColorToken::blueSurface); }
    QColor slate400() const { return color(ColorToken::slate400); }
    QColor slate500() const { return color(ColorToken::slate500); }
    QColor amber() const { return color(ColorToken::amber); }
    QColor danger() const { return color(ColorToken::danger); }
    QColor dangerStrong() const { return color(ColorToken::dangerStrong); }
    QColor dangerSurface() const { return color(ColorToken::dangerSurface); }
    QColor dangerSurfaceStrong() const { return color(ColorToken::dangerSurfaceStrong); }
    QColor dangerBorder() const { return color(ColorToken::dangerBorder); }
    QColor dangerInk() const { return color(ColorToken::dangerInk); }
    QColor dangerBright() const { return color(ColorToken::dangerBright); }
    QColor dangerSoft() const { return color(ColorToken::dangerSoft); }
    QColor logoInk() const { return color(ColorToken::logoInk); }
    QColor logoPaper() const { return color(ColorToken::logoPaper); }
    QColor logoPaperWarm() const { return color(ColorToken::logoPaperWarm); }
    QColor logoInkSoft() const { return color(ColorToken::logoInkSoft); }
    QColor logoShade() const { return color(ColorToken::logoShade); }
    QColor logoGlint() const { return color(ColorToken::logoGlint); }
    QColor white() const { return color(ColorToken::white); }
    QColor blueStatic() const { return color(ColorToken::blueStatic); }
    QColor skyStatic() const { return color(ColorToken::skyStatic); }
    QColor emeraldStatic() const { return color(ColorToken::emeraldStatic); }
    QColor brandMarkEdge() const { return color(ColorToken::brandMarkEdge); }
    QColor toastEdge() const { return color(ColorToken::toastEdge); }
    QColor windowBackground() const { return color(ColorToken::windowBackground); }
    QColor shareLinkText() const { return color(ColorToken::shareLinkText); }
    QColor brandMarkSheen() const { return color(ColorToken::brandMarkSheen); }
    QColor inkBody() const { return color(ColorToken::inkBody); }
    QColor inkCode() const { return color(ColorToken::inkCode); }
    QColor inkMuted() const { return color(ColorToken::inkMuted); }
    QColor inkSecondary() const { return color(ColorToken::inkSecondary); }
    QColor inkTertiary() const { return color(ColorToken::inkTertiary); }
    QColor codeFill() const { return color(ColorToken::codeFill); }
    QColor checkboxFill() const { return color(ColorToken::checkboxFill); }
    QColor inkInverse() const { return color(ColorToken::inkInverse); }
    QColor fillQuietHover() const { return color(ColorToken::fillQuietHover); }
    QColor inkFillHover() const { return color(ColorToken::inkFillHover); }
    QColor tabTrack() const { return color(ColorToken::tabTrack); }
    QColor tabThumb() const { return color(ColorToken::tabThumb); }
    QColor countBadge() const { return color(ColorToken::countBadge); }
    QColor countBadgeSelected() const { return color(ColorToken::countBadgeSelected); }
    QColor surfaceFrosted() const { return color(ColorToken::surfaceFrosted); }
    QColor avatarBlueDeep() const { return color(ColorToken::avatarBlueDeep); }
    QColor avatarRose() const { return color(ColorToken::avatarRose); }
    QColor avatarRoseDeep() const { return color(ColorToken::avatarRoseDeep); }
    QColor avatarHighlight() const { return color(ColorToken::avatarHighlight); }
    QColor onDanger() const { return color(ColorToken::onDanger); }
    QColor noticeAmber() const { return color(ColorToken::noticeAmber); }
    QColor noticeAmberText() const { return color(ColorToken::noticeAmberText); }

    QJSValue dynamicHexColorFunction() const { return m_dynamicHexColor; }
    QJSValue borderTintFunction() const { return m_borderTint; }
    QJSValue shadowTintFunction() const { return m_shadowTint; }
    QJSValue overlayTintFunction() const { return m_overlayTint; }
    QJSValue veilTintFunction() const { return m_veilTint; }
    QJSValue greyColorFunction() const { return m_greyColor; }
    QJSValue rgbColorFunction() const { return m_rgbColor; }
    QJSValue tokenFunction() const { return m_token; }

Q_SIGNALS:
    void appearanceChanged();
    void preferenceChanged();
    void reduceMotionChanged();

private:
    void makeBuilders(QJSEngine *engine);

    QPointer<ThemeState> m_state;
    QJSValue m_dynamicHexColor;
    QJSValue m_borderTint;
    QJSValue m_shadowTint;
    QJSValue m_overlayTint;
    QJSValue m_veilTint;
    QJSValue m_greyColor;
    QJSValue m_rgbColor;
    QJSValue m_token;
};

} // namespace vesko
