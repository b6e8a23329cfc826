#pragma once

#include <QFont>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

namespace vesko {

// Makes the font files the application carries (":/vesko/fonts/*.ttf") reachable for this
// process, every face and the family substitutions at once. Runs by itself as the GUI application
// is made, before any window exists (a font added later empties the GUI thread's font cache while
// text is drawn, which Qt 6.4 does not survive); a file that fails is skipped. Later calls, from
// anywhere, do nothing.
void registerBundledFonts();
// The resource path of the bundled file of one cut face ("Inter 14pt", 550).
QString bundledFontFile(const QString &family, int weight, bool italic = false);
// The font in italics: the cut italic face of its family and weight where one is bundled,
// otherwise Qt slants the upright face.
QFont italicFont(QFont font);

// The process-wide cache of the fonts views ask for, keyed as "Satoshi-Medium|13.0" for a fixed
// face and "Inter-Regular|13.0|550.0|14.0" for a variable one (-1 for no optical size). Sizes are
// points of the design, which are logical pixels here.
class FontCache
{
public:
    static FontCache &shared();

    QFont appFont(const QString &name, double size);
    QFont variableFont(const QString &name, double size, double weight,
                       std::optional<double> opticalSize);

    static QString appFontKey(const QString &name, double size);
    static QString variableFontKey(const QString &name, double size, double weight,
                                   std::optional<double> opticalSize);
    // The shortest text that reads back as the same double, always with a fractional part
    // ("13.0", "12.5", "-1.0").
    static QString decimalText(double value);

    int count() const;
    bool contains(const QString &key) const;

private:
    std::optional<QFont> lookup(const QString &key) const;
    void store(const QString &key, const QFont &font);

    mutable QMutex m_lock;
    QHash<QString, QFont> m_fonts;
};

QFont appFont(const QString &name, double size);
QFont variableFont(const QString &name, double size, double weight,
                   std::optional<double> opticalSize = std::nullopt);

// Weights on the 100–900 axis scale to the named weights: below 350 light, below 470 regular,
// below 550 medium, below 650 semibold, below 750 bold, else (and for a value that is not a
// number) heavy.
QFont::Weight fontWeight(double value);
// Design sizes are logical pixels; QFont takes fractional sizes only in points.
double pointSizeForDesignSize(double size);
// The Satoshi face that stands for a named weight.
QString satoshiFaceName(QFont::Weight weight);

// Where a face name resolves: the family of a cut instance and its weight. Exposed for tests.
struct ResolvedFace
{
    QString family;
    int weight = 400;
};
std::optional<ResolvedFace> resolveFixedFace(const QString &name);
std::optional<ResolvedFace> resolveVariableFace(const QString &name, double weight,
                                                std::optional<double> opticalSize);

} // namespace vesko
