#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QTextCursor;

namespace vesko {

// What a read-only text item shows, written into its document by the subclass whenever the text,
// the document or one of the subclass's own settings changes. The document holds nothing else,
// so it is written whole each time, and nothing written is for undoing.
class WrittenDocument : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)

public:
    QString text() const { return m_text; }
    void setText(const QString &text);
    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);

Q_SIGNALS:
    void textChanged();
    void documentChanged();

protected:
    explicit WrittenDocument(QObject *parent = nullptr);

    // Writes the text again, in one edit of the emptied document.
    void write();
    // Lays `text` at the cursor, which stands in the emptied document.
    virtual void lay(QTextCursor &cursor, const QString &text) = 0;

private:
    QString m_text;
    QPointer<QQuickTextDocument> m_document;
};

} // namespace vesko
