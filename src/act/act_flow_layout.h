#pragma once

#include "design/child_layout_item.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <limits>

namespace vesko {

// Lays chips, buttons and links out from left to right and wraps them onto further lines when
// the next one would pass the available width. Children keep their ideal size and line up at
// their tops; one wider than the width takes a line of its own at that width, and is as tall as
// it then needs (a text in it wraps). Its ideal width is the
// right edge of its longest line, so a row of links can hug its content, which Qt's Flow (whose
// width is set from outside) cannot report.
class ActFlowLayout : public ChildLayoutItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    // The width the lines may fill; 0 or below: no limit (one line).
    Q_PROPERTY(qreal maxWidth READ maxWidth WRITE setMaxWidth NOTIFY maxWidthChanged)

public:
    explicit ActFlowLayout(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    qreal maxWidth() const { return m_maxWidth; }
    void setMaxWidth(qreal width);

    struct Placement
    {
        QList<QPointF> positions; // top-left corner of each child
        QSizeF size; // the right edge of the longest line by the bottom of the last
    };
    // Children of these sizes in an available width (infinite: no limit).
    static Placement place(const QList<QSizeF> &sizes, qreal available, qreal spacing);

Q_SIGNALS:
    void spacingChanged();
    void maxWidthChanged();

private:
    void relayout() override;

    qreal m_spacing = 0;
    qreal m_maxWidth = 0;
    bool m_placing = false;
};

} // namespace vesko
