#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Writes the text of a TabularDigitsText into its text item's document, digits in cells of one
// width (see tabular_digits.h), again whenever the text or the font changes. The document holds
// nothing else, so it is written whole each time.
class TabularDigitsDocument : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)

public:
    explicit TabularDigitsDocument(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void documentChanged();

private:
    void write();

    QString m_text;
    QFont m_font;
    QPointer<QQuickTextDocument> m_document;
};

} // namespace vesko
