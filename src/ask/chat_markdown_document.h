#pragma once

#include "ask/chat_markdown.h"

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Fills the document of the text item of a chat answer: the text is parsed again whenever it
// changes (every streamed piece), and drawn again when the variant or the appearance changes.
// The view reads the spacing around the text from here.
class ChatMarkdownDocument : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // "drawer" or "tab"; anything else draws as the drawer.
    Q_PROPERTY(QString variant READ variantText WRITE setVariantText NOTIFY variantChanged)
    Q_PROPERTY(bool showsCursor READ showsCursor WRITE setShowsCursor NOTIFY showsCursorChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY layoutChanged)
    Q_PROPERTY(qreal cursorTopGap READ cursorTopGap NOTIFY layoutChanged)
    Q_PROPERTY(qreal cursorRowHeight READ cursorRowHeight NOTIFY variantChanged)
    Q_PROPERTY(qreal trailingPadding READ trailingPadding NOTIFY layoutChanged)
    // The answer as it reads on screen, without its marks: what a screen reader says of it (the
    // text item's own text does not follow a document written from here).
    Q_PROPERTY(QString plainText READ plainText NOTIFY plainTextChanged)

public:
    explicit ChatMarkdownDocument(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    ChatMarkdownVariant variant() const { return m_variant; }
    QString variantText() const { return rawValue(m_variant); }
    void setVariantText(const QString &raw);
    bool showsCursor() const { return m_showsCursor; }
    void setShowsCursor(bool value);
    bool dark() const { return m_dark; }
    void setDark(bool value);
    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);

    const QList<ChatMarkdownBlock> &blocks() const { return m_blocks; }
    int blockCount() const { return int(m_blocks.size()); }
    qreal cursorTopGap() const;
    qreal cursorRowHeight() const;
    qreal trailingPadding() const;
    QString plainText() const;

Q_SIGNALS:
    void textChanged();
    void variantChanged();
    void showsCursorChanged();
    void darkChanged();
    void documentChanged();
    void layoutChanged();
    void plainTextChanged();

private:
    void reparse();
    void redraw();

    QString m_text;
    ChatMarkdownVariant m_variant = ChatMarkdownVariant::drawer;
    bool m_showsCursor = false;
    bool m_dark = false;
    QPointer<QQuickTextDocument> m_document;
    QList<ChatMarkdownBlock> m_blocks;
    ChatMarkdownWriter m_writer;
};

} // namespace vesko
