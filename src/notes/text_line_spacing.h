#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace vesko {

// Extra space between the lines of a text edit's document, in points, which a TextEdit has no
// property for: every paragraph of the document gets it, again whenever new text replaces the old
// (that starts the document afresh). Setting it never costs the user an undo step: on a document
// with nothing to undo it is set outside the undo history, and otherwise it joins the last edit.
// Declare it beside the edit: TextLineSpacing { document: edit.textDocument; spacing: 1.7 }.
class TextLineSpacing : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit TextLineSpacing(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    double spacing() const { return m_spacing; }
    void setSpacing(double spacing);

    // What the QML element does for its document, for a plain QTextDocument.
    static void apply(QTextDocument *document, double spacing);

Q_SIGNALS:
    void documentChanged();
    void spacingChanged();

private:
    void update();

    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_contents;
    double m_spacing = 0;
};

} // namespace vesko
