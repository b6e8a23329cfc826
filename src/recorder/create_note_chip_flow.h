#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// The wrapping row of template chips: its visible children, each at its ideal (implicit) size,
// in rows broken greedily by makeRows, every row from the left edge, the next `spacing` lower.
// A chip wider than the flow sits alone on its row and overflows it. The flow's implicit size is
// as wide as its widest row and as tall as its rows for the width it has.
class CreateNoteChipFlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY laidOut)

public:
    explicit CreateNoteChipFlow(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    int rowCount() const { return m_rowCount; }

Q_SIGNALS:
    void spacingChanged();
    void laidOut();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;
    void componentComplete() override;

private:
    QList<QQuickItem *> chips() const;

    qreal m_spacing = 8;
    int m_rowCount = 0;
};

} // namespace vesko
