#pragma once

#include "design/written_document.h"

#include <QtQml/qqmlregistration.h>

namespace vesko {

// Writes a plain text into a read-only text item's document with `lineSpacing` points of room
// added between its lines, which a Qt Quick TextEdit cannot ask for itself. Qt lays the room
// under every line, the last one included: a view that wants it only between lines takes
// `lineSpacing` off the item's height. The item's font and colour stay the document's defaults.
class SpacedTextDocument : public WrittenDocument
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)

public:
    explicit SpacedTextDocument(QObject *parent = nullptr);

    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double spacing);

Q_SIGNALS:
    void lineSpacingChanged();

protected:
    void lay(QTextCursor &cursor, const QString &text) override;

private:
    double m_lineSpacing = 0;
};

} // namespace vesko
