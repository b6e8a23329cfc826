#include "design/theme.h"

#include "design/easing_curves.h"
#include "design/font_cache.h"
#include "design/theme_state.h"

#include <QEasingCurve>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

#include <cmath>

namespace vesko {

namespace {

constexpr int quickEaseMilliseconds = 150;
// The shimmer's timing curve: its two control points.
constexpr double shimmerControls[] = { 0.4, 0.0, 0.2, 1.0 };

std::uint32_t hexArgument(double value)
{
    return std::uint32_t(std::int64_t(value)) & 0xFFFFFFu;
}

} // namespace

Theme::Theme(ThemeState *state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    if (m_state) {
        connect(m_state, &ThemeState::appearanceChanged, this, &Theme::appearanceChanged);
        connect(m_state, &ThemeState::preferenceChanged, this, &Theme::preferenceChanged);
        connect(m_state, &ThemeState::reduceMotionChanged, this, &Theme::reduceMotionChanged);
    }
}

Theme *Theme::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(qmlEngine)
    registerBundledFonts();
    auto *theme = new Theme(ThemeState::shared());
    theme->makeBuilders(jsEngine);
    return theme;
}

void Theme::makeBuilders(QJSEngine *engine)
{
    if (!engine)
        return;
    // Each builder reads theme.dark inside the calling binding, so the binding follows the
    // appearance like any token does.
    const QJSValue factory = engine->evaluate(QStringLiteral(R"((function (theme) {
        return {
            dynamicHexColor: function (light, dark, alpha) {
                return theme.resolveDynamicHexColor(light, dark, alpha === undefined ? 1 : alpha, theme.dark)
            },
            borderTint: function (hex, alpha) { return theme.resolveBorderTint(hex, alpha, theme.dark) },
            shadowTint: function (hex, alpha) { return theme.resolveShadowTint(hex, alpha, theme.dark) },
            overlayTint: function (hex, alpha) { return theme.resolveOverlayTint(hex, alpha, theme.dark) },
            veilTint: function (alpha) { return theme.resolveVeilTint(alpha, theme.dark) },
            greyColor: function (white, alpha) { return theme.resolveGreyColor(white, alpha) },
            rgbColor: function (red, green, blue) { return theme.resolveRgbColor(red, green, blue) },
            token: function (name) { return theme.resolveToken(name, theme.dark) }
        }
    }))"));
    QJSEngine::setObjectOwnership(this, QJSEngine::JavaScriptOwnership);
    const QJSValue builders = factory.call({ engine->newQObject(this) });
    m_dynamicHexColor = builders.property(QStringLiteral("dynamicHexColor"));
    m_borderTint = builders.property(QStringLiteral("borderTint"));
    m_shadowTint = builders.property(QStringLiteral("shadowTint"));
    m_overlayTint = builders.property(QStringLiteral("overlayTint"));
    m_veilTint = builders.property(QStringLiteral("veilTint"));
    m_greyColor = builders.property(QStringLiteral("greyColor"));
    m_rgbColor = builders.property(QStringLiteral("rgbColor"));
    m_token = builders.property(QStringLiteral("token"));
}

bool Theme::dark() const
{
    return m_state && m_state->isDark();
}

QString Theme::preference() const
{
    return rawValue(m_state ? m_state->preference() : ThemePreference::Auto);
}

void Theme::setPreference(const QString &raw)
{
    if (m_state)
        m_state->applyThemePreference(themePreferenceFromStoredValue(raw));
}

bool Theme::reduceMotion() const
{
    return m_state && m_state->reduceMotion();
}

int Theme::quickEaseDuration() const
{
    return motion(quickEaseMilliseconds);
}

QVariantList Theme::quickEaseCurve() const
{
    return { 0.25, 0.1, 0.25, 1.0, 1.0, 1.0 };
}

QVariantList Theme::entranceCurve() const
{
    return { 0.16, 1.0, 0.3, 1.0, 1.0, 1.0 };
}

QVariantList Theme::shimmerCurve() const
{
    return {
        shimmerControls[0], shimmerControls[1], shimmerControls[2], shimmerControls[3], 1.0, 1.0
    };
}

double Theme::shimmerPhase(double seconds, double period) const
{
    if (!(period > 0) || !std::isfinite(seconds) || seconds <= 0)
        return 0;
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment({ shimmerControls[0], shimmerControls[1] },
                                     { shimmerControls[2], shimmerControls[3] }, { 1.0, 1.0 });
        return bezier;
    }();
    const double cycle = std::fmod(seconds, period) / period;
    return curve.valueForProgress(cycle);
}

double Theme::loopPhase(double seconds, double period, const QVariantList &curve) const
{
    if (curve.size() < 4)
        return shimmerPhase(seconds, period);
    if (!(period > 0) || !std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double cycle = std::fmod(seconds, period) / period;
    return solveCubicCurve(curve.at(0).toDouble(), curve.at(1).toDouble(), curve.at(2).toDouble(),
                           curve.at(3).toDouble(), cycle);
}

int Theme::motion(int milliseconds) const
{
    return reduceMotion() ? 0 : milliseconds;
}

int Theme::fade(int milliseconds) const
{
    return milliseconds;
}

QColor Theme::color(ColorToken token) const
{
    return colorToken(token).resolve(dark());
}

QColor Theme::resolveToken(const QString &name, bool dark) const
{
    const auto token = colorTokenFromName(name);
    return token ? colorToken(*token).resolve(dark) : QColor();
}

QFont Theme::appFont(const QString &name, double size) const
{
    return vesko::appFont(name, size);
}

QFont Theme::variableFont(const QString &name, double size, double weight,
                          const QJSValue &opticalSize) const
{
    std::optional<double> optical;
    if (opticalSize.isNumber())
        optical = opticalSize.toNumber();
    return vesko::variableFont(name, size, weight, optical);
}

int Theme::fontWeight(double value) const
{
    return int(vesko::fontWeight(value));
}

double Theme::pointSize(double designSize) const
{
    return vesko::pointSizeForDesignSize(designSize);
}

QFont Theme::systemFont(double size, int weight) const
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(vesko::pointSizeForDesignSize(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont Theme::monospacedFont(double size, int weight) const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(vesko::pointSizeForDesignSize(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QString Theme::satoshiFaceName(int weight) const
{
    return vesko::satoshiFaceName(QFont::Weight(weight));
}

QColor Theme::resolveDynamicHexColor(double lightHex, double darkHex, double alpha, bool dark) const
{
    return vesko::dynamicHexColor(hexArgument(lightHex), hexArgument(darkHex), alpha).resolve(dark);
}

QColor Theme::resolveBorderTint(double hex, double alpha, bool dark) const
{
    return vesko::borderTint(hexArgument(hex), alpha).resolve(dark);
}

QColor Theme::resolveShadowTint(double hex, double alpha, bool dark) const
{
    return vesko::shadowTint(hexArgument(hex), alpha).resolve(dark);
}

QColor Theme::resolveOverlayTint(double hex, double alpha, bool dark) const
{
    return vesko::overlayTint(hexArgument(hex), alpha).resolve(dark);
}

QColor Theme::resolveVeilTint(double alpha, bool dark) const
{
    return vesko::veilTint(alpha).resolve(dark);
}

QColor Theme::resolveGreyColor(double white, double alpha) const
{
    return vesko::greyColor(white, alpha).resolve(false);
}

QColor Theme::resolveRgbColor(double red, double green, double blue) const
{
    return vesko::rgbColor(red, green, blue).resolve(false);
}

} // namespace vesko
