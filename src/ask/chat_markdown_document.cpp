#include "ask/chat_markdown_document.h"

#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QTextDocument>

namespace vesko {

namespace {

// Draws the task checkboxes that answers name, for the engine's text items.
class TaskCheckboxProvider : public QQuickImageProvider
{
public:
    TaskCheckboxProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }

    QImage requestImage(const QString &id, QSize *size, const QSize &) override
    {
        const QImage image = ChatMarkdown::taskCheckboxImage(id).value_or(QImage());
        if (size)
            *size = image.size();
        return image;
    }
};

// Every engine that shows answers gets the provider once, before its first checkbox is drawn.
void ensureTaskCheckboxProvider(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QLatin1String(ChatMarkdown::kTaskCheckboxProvider)))
        engine->addImageProvider(QLatin1String(ChatMarkdown::kTaskCheckboxProvider),
                                 new TaskCheckboxProvider);
}

} // namespace

ChatMarkdownDocument::ChatMarkdownDocument(QObject *parent)
    : QObject(parent)
{
}

void ChatMarkdownDocument::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    reparse();
}

void ChatMarkdownDocument::setVariantText(const QString &raw)
{
    const ChatMarkdownVariant variant
        = chatMarkdownVariantFromRawValue(raw).value_or(ChatMarkdownVariant::drawer);
    if (m_variant == variant)
        return;
    m_variant = variant;
    Q_EMIT variantChanged();
    reparse();
}

void ChatMarkdownDocument::setShowsCursor(bool value)
{
    if (m_showsCursor == value)
        return;
    m_showsCursor = value;
    Q_EMIT showsCursorChanged();
    Q_EMIT layoutChanged();
}

void ChatMarkdownDocument::setDark(bool value)
{
    if (m_dark == value)
        return;
    m_dark = value;
    Q_EMIT darkChanged();
    redraw();
}

void ChatMarkdownDocument::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    if (m_document)
        ensureTaskCheckboxProvider(qmlEngine(m_document->parent()));
    Q_EMIT documentChanged();
    redraw();
}

qreal ChatMarkdownDocument::cursorTopGap() const
{
    return ChatMarkdown::cursorTopGap(m_blocks, m_variant);
}

qreal ChatMarkdownDocument::cursorRowHeight() const
{
    return ChatMarkdown::cursorRowHeight(m_variant);
}

qreal ChatMarkdownDocument::trailingPadding() const
{
    return ChatMarkdown::trailingPadding(m_blocks, m_variant, m_showsCursor);
}

QString ChatMarkdownDocument::plainText() const
{
    if (!m_document || !m_document->textDocument())
        return {};
    return m_document->textDocument()->toPlainText();
}

void ChatMarkdownDocument::reparse()
{
    m_blocks = ChatMarkdown::parseBlocks(m_text, m_variant);
    redraw();
    Q_EMIT layoutChanged();
}

void ChatMarkdownDocument::redraw()
{
    if (!m_document || !m_document->textDocument())
        return;
    m_writer.write(m_document->textDocument(), m_blocks, m_variant, m_dark);
    Q_EMIT plainTextChanged();
}

} // namespace vesko
