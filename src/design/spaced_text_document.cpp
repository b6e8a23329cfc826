#include "design/spaced_text_document.h"

#include <QTextBlockFormat>
#include <QTextCursor>

#include <algorithm>

namespace vesko {

SpacedTextDocument::SpacedTextDocument(QObject *parent)
    : WrittenDocument(parent)
{
}

void SpacedTextDocument::setLineSpacing(double spacing)
{
    spacing = std::max(0.0, spacing);
    if (qFuzzyCompare(m_lineSpacing + 1, spacing + 1))
        return;
    m_lineSpacing = spacing;
    Q_EMIT lineSpacingChanged();
    write();
}

void SpacedTextDocument::lay(QTextCursor &cursor, const QString &text)
{
    QTextBlockFormat format;
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(format);
    // Each line break of the text starts a block of the same format.
    cursor.insertText(text);
}

} // namespace vesko
