#include "notes/text_line_spacing.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace vesko {

namespace {

bool spaced(const QTextBlockFormat &format, double spacing)
{
    return format.lineHeightType() == QTextBlockFormat::LineDistanceHeight
        && qFuzzyCompare(1 + format.lineHeight(), 1 + spacing);
}

} // namespace

TextLineSpacing::TextLineSpacing(QObject *parent)
    : QObject(parent)
{
}

void TextLineSpacing::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    QObject::disconnect(m_contents);
    m_document = document;
    if (m_document && m_document->textDocument())
        m_contents = connect(m_document->textDocument(), &QTextDocument::contentsChanged, this,
                             &TextLineSpacing::update);
    Q_EMIT documentChanged();
    update();
}

void TextLineSpacing::setSpacing(double spacing)
{
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    update();
}

void TextLineSpacing::update()
{
    if (m_document)
        apply(m_document->textDocument(), m_spacing);
}

void TextLineSpacing::apply(QTextDocument *document, double spacing)
{
    if (!document)
        return;
    bool done = true;
    for (QTextBlock block = document->begin(); block.isValid() && done; block = block.next())
        done = spaced(block.blockFormat(), spacing);
    // Setting the format changes the contents again; the second pass finds it done.
    if (done)
        return;

    QTextBlockFormat format;
    format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(document);
    const bool fresh = document->isUndoRedoEnabled() && document->availableUndoSteps() == 0
        && document->availableRedoSteps() == 0;
    if (fresh) {
        // Nothing to undo or redo (new text was just set): switching the history off and on
        // again loses nothing.
        document->setUndoRedoEnabled(false);
        cursor.select(QTextCursor::Document);
        cursor.mergeBlockFormat(format);
        document->setUndoRedoEnabled(true);
        return;
    }
    cursor.joinPreviousEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
}

} // namespace vesko
