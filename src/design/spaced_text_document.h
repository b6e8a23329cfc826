#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Writes a plain text into a read-only text item's document with `lineSpacing` points of room
// added between its lines, which a Qt Quick TextEdit cannot ask for itself. Qt lays the room
// under every line, the last one included: a view that wants it only between lines takes
// `lineSpacing` off the item's height. The text is written whole whenever it or the spacing
// changes; the item's font and colour stay the document's defaults.
class SpacedTextDocument : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)

public:
    explicit SpacedTextDocument(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing);
    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);

Q_SIGNALS:
    void textChanged();
    void lineSpacingChanged();
    void documentChanged();

private:
    void write();

    QString m_text;
    double m_lineSpacing = 0;
    QPointer<QQuickTextDocument> m_document;
};

} // namespace vesko
