#include "design/font_cache.h"

#include "platform/logging.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QResource>
#include <QScreen>
#include <QThread>

#include <charconv>
#include <cmath>
#include <span>

namespace vesko {

VESKO_LOGGING_CATEGORY(lcFonts, "Fonts")

namespace {

struct FixedFace
{
    const char *name;
    const char *family;
    int weight;
};

// Satoshi cannot be shipped; its three faces resolve to DM Sans cut at text size.
constexpr FixedFace fixedFaces[] = {
    { "Satoshi-Regular", "DM Sans 14pt", 400 },
    { "Satoshi-Medium", "DM Sans 14pt", 500 },
    { "Satoshi-Bold", "DM Sans 14pt", 700 },
    { "SpaceMono-Regular", "Space Mono", 400 },
};

struct OpticalInstance
{
    double opticalSize;
    const char *family;
    std::span<const int> weights;
};

struct VariableFace
{
    const char *name;
    // Where no optical size is asked for, the face's own default applies.
    double defaultOpticalSize;
    std::span<const OpticalInstance> instances;
};

constexpr int interText[] = { 400, 450, 480, 500, 550, 600, 650, 700 };
constexpr int interSixteen[] = { 400, 450, 500, 550, 600, 650, 700 };
constexpr int interDisplay[] = { 400, 500, 600, 700 };
constexpr int jakarta[] = { 400, 450, 500, 550, 600, 620, 640, 650, 700 };
constexpr int newsreader[] = { 400, 500, 600 };

constexpr OpticalInstance interInstances[] = {
    { 14, "Inter 14pt", interText },
    { 16, "Inter 16pt", interSixteen },
    { 26, "Inter 26pt", interDisplay },
};
constexpr OpticalInstance jakartaInstances[] = { { 0, "Plus Jakarta Sans", jakarta } };
constexpr OpticalInstance newsreaderInstances[] = { { 16, "Newsreader 16pt", newsreader } };

constexpr VariableFace variableFaces[] = {
    { "Inter-Regular", 14, interInstances },
    { "PlusJakartaSans-Regular", 0, jakartaInstances },
    { "Newsreader16pt-Regular", 16, newsreaderInstances },
};

template<typename T, typename Distance>
const T &nearest(std::span<const T> values, Distance distance)
{
    const T *best = &values.front();
    for (const T &value : values) {
        if (distance(value) < distance(*best))
            best = &value;
    }
    return *best;
}

double logicalDpi()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = app->primaryScreen())
            return screen->logicalDotsPerInchY();
    }
    return 96.0;
}

void setDesignSize(QFont &font, double size)
{
    if (size > 0)
        font.setPointSizeF(pointSizeForDesignSize(size));
}

} // namespace

double pointSizeForDesignSize(double size)
{
    return size * 72.0 / logicalDpi();
}

QString bundledFontFile(const QString &family, int weight, bool italic)
{
    // As resources/fonts/cut_fonts.py names the files it cuts.
    QString style;
    switch (weight) {
    case 400:
        style = QStringLiteral("Regular");
        break;
    case 500:
        style = QStringLiteral("Medium");
        break;
    case 600:
        style = QStringLiteral("SemiBold");
        break;
    case 700:
        style = QStringLiteral("Bold");
        break;
    default:
        style = QLatin1Char('W') + QString::number(weight);
    }
    if (italic)
        style = weight == 400 ? QStringLiteral("Italic") : style + QStringLiteral("Italic");
    return QStringLiteral(":/vesko/fonts/") + QString(family).remove(QLatin1Char(' '))
        + QLatin1Char('-') + style + QStringLiteral(".ttf");
}

namespace {

QMutex registrationLock;
bool registered = false;

QGuiApplication *guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

// A resource stored uncompressed is handed over where it lies in the executable: given a file
// name, the font database would read the whole file into memory, and FreeType a second copy for
// every face it opens from it.
int addFont(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char *>(resource.data()), resource.size()));
    }
    return QFontDatabase::addApplicationFont(path);
}

} // namespace

void registerBundledFonts()
{
    // Every file, once, before any window or text item exists. Adding a font empties the GUI
    // thread's font cache (Qt 6.4), and a font that text items share with the render thread is
    // then left holding the only reference to engines the GUI thread made; the render thread
    // drops them, FreeType's face table of the GUI thread keeps the freed face, and the next time
    // the GUI thread loads that face it reads freed memory. Registered up front, nothing empties
    // the cache while anything is drawn. The files lie in the executable: what registration
    // costs is fontconfig's reading of each.
    {
        QMutexLocker locker(&registrationLock);
        auto *app = guiApplication();
        if (registered || !app || QThread::currentThread() != app->thread())
            return;
        registered = true;
    }
    // Views that name a family directly still reach the cut instances, at their regular faces.
    QFont::insertSubstitution(QStringLiteral("Satoshi"), QStringLiteral("DM Sans 14pt"));
    QFont::insertSubstitution(QStringLiteral("Inter"), QStringLiteral("Inter 14pt"));
    QFont::insertSubstitution(QStringLiteral("Newsreader"), QStringLiteral("Newsreader 16pt"));
    QDirIterator files(QStringLiteral(":/vesko/fonts"), { QStringLiteral("*.ttf") }, QDir::Files);
    while (files.hasNext()) {
        const QString path = files.next();
        if (addFont(path) < 0)
            qCWarning(lcFonts) << "could not register" << path;
    }
}

// As the GUI application is made, before anything can draw: every program that draws with the
// kit gets its faces so, whichever of its parts first asks for a font.
Q_COREAPP_STARTUP_FUNCTION(registerBundledFonts)

QFont italicFont(QFont font)
{
    // The italic cuts are registered with the rest; where a family has none at this weight, Qt
    // slants the upright face.
    font.setItalic(true);
    return font;
}

std::optional<ResolvedFace> resolveFixedFace(const QString &name)
{
    for (const FixedFace &face : fixedFaces) {
        if (name == QLatin1String(face.name))
            return ResolvedFace { QString::fromLatin1(face.family), face.weight };
    }
    return std::nullopt;
}

std::optional<ResolvedFace> resolveVariableFace(const QString &name, double weight,
                                                std::optional<double> opticalSize)
{
    for (const VariableFace &face : variableFaces) {
        if (name != QLatin1String(face.name))
            continue;
        const double wantedSize = opticalSize.value_or(face.defaultOpticalSize);
        const OpticalInstance &instance = nearest(face.instances, [&](const OpticalInstance &i) {
            return std::abs(i.opticalSize - wantedSize);
        });
        const double wantedWeight = std::isnan(weight) ? 400.0 : weight;
        const int cut
            = nearest(instance.weights, [&](int w) { return std::abs(double(w) - wantedWeight); });
        return ResolvedFace { QString::fromLatin1(instance.family), cut };
    }
    return std::nullopt;
}

FontCache &FontCache::shared()
{
    static FontCache cache;
    return cache;
}

QString FontCache::decimalText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (std::isfinite(value) && !text.contains(QLatin1Char('.'))
        && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

QString FontCache::appFontKey(const QString &name, double size)
{
    return name + QLatin1Char('|') + decimalText(size);
}

QString FontCache::variableFontKey(const QString &name, double size, double weight,
                                   std::optional<double> opticalSize)
{
    return name + QLatin1Char('|') + decimalText(size) + QLatin1Char('|') + decimalText(weight)
        + QLatin1Char('|') + decimalText(opticalSize.value_or(-1.0));
}

std::optional<QFont> FontCache::lookup(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    if (m_fonts.isEmpty())
        return std::nullopt;
    const auto found = m_fonts.constFind(key);
    if (found == m_fonts.constEnd())
        return std::nullopt;
    return *found;
}

void FontCache::store(const QString &key, const QFont &font)
{
    QMutexLocker locker(&m_lock);
    m_fonts.insert(key, font);
}

int FontCache::count() const
{
    QMutexLocker locker(&m_lock);
    return int(m_fonts.size());
}

bool FontCache::contains(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_fonts.contains(key);
}

QFont FontCache::appFont(const QString &name, double size)
{
    const QString key = appFontKey(name, size);
    if (const auto hit = lookup(key))
        return *hit;

    // A face the kit does not carry goes to the font database as named; its own substitution and
    // the system fallback decide what is drawn.
    const auto face = resolveFixedFace(name);
    QFont font(face ? face->family : name);
    if (face)
        font.setWeight(QFont::Weight(face->weight));
    setDesignSize(font, size);
    store(key, font);
    return font;
}

QFont FontCache::variableFont(const QString &name, double size, double weight,
                              std::optional<double> opticalSize)
{
    const QString key = variableFontKey(name, size, weight, opticalSize);
    if (const auto hit = lookup(key))
        return *hit;

    const auto face = resolveVariableFace(name, weight, opticalSize);
    QFont font(face ? face->family : name);
    font.setWeight(QFont::Weight(
        face ? face->weight
             : std::clamp(int(std::lround(std::isnan(weight) ? 400 : weight)), 1, 1000)));
    setDesignSize(font, size);
    store(key, font);
    return font;
}

QFont appFont(const QString &name, double size)
{
    return FontCache::shared().appFont(name, size);
}

QFont variableFont(const QString &name, double size, double weight,
                   std::optional<double> opticalSize)
{
    return FontCache::shared().variableFont(name, size, weight, opticalSize);
}

QFont::Weight fontWeight(double value)
{
    if (value < 350)
        return QFont::Light;
    if (value < 470)
        return QFont::Normal;
    if (value < 550)
        return QFont::Medium;
    if (value < 650)
        return QFont::DemiBold;
    if (value < 750)
        return QFont::Bold;
    return QFont::ExtraBold;
}

QString satoshiFaceName(QFont::Weight weight)
{
    switch (weight) {
    case QFont::Bold:
    case QFont::ExtraBold:
    case QFont::Black:
    case QFont::DemiBold:
        return QStringLiteral("Satoshi-Bold");
    case QFont::Medium:
        return QStringLiteral("Satoshi-Medium");
    default:
        return QStringLiteral("Satoshi-Regular");
    }
}

} // namespace vesko
