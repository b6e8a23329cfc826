/*
 * Declares the app mark as a QML item with a size, a corner radius and a variant that can be set.
 * The effective radius, border width and three colours are read-only and computed on each read, so
 * nothing derived is stored. Bindings to them refresh through the signals of the values they
 * derive from, and the setters must emit those signals.
 */
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The square app mark: the wordmark's initial on a rounded square with a hairline border,
// always dark or following the appearance.
class VeskoLogo : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    // Negative (the default) means size × 108 / 512.
    Q_PROPERTY(
        qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(Variant variant READ variant WRITE setVariant NOTIFY variantChanged)
    Q_PROPERTY(qreal effectiveCornerRadius READ effectiveCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth NOTIFY sizeChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor letterColor READ letterColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY colorsChanged)

public:
    enum class Variant { Dark, MatchesAppearance };
    Q_ENUM(Variant)

    explicit VeskoLogo(QQuickItem *parent = nullptr);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    Variant variant() const { return m_variant; }
    void setVariant(Variant variant);

    qreal effectiveCornerRadius() const;
    // Depends on the size alone, so sizeChanged serves as its notifier: 24 gives 1, 23 gives 0.5.
    qreal borderWidth() const { return m_size >= 24 ? 1.0 : 0.5; }
    QColor backgroundColor() const;
    QColor letterColor() const;
    QColor borderColor() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sizeChanged();
    void cornerRadiusChanged();
    void variantChanged();
    void colorsChanged();

private:
    // True only for MatchesAppearance under a light theme; background, letter and border all
    // choose their tokens by it.
    bool lightLook() const;

    qreal m_size = 32;
    // Any negative value selects the radius derived from the size.
    qreal m_cornerRadius = -1;
    Variant m_variant = Variant::MatchesAppearance;
};

} // namespace vesko
