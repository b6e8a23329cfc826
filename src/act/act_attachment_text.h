#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

// What the thread shows of an attachment beside its picture: the shown size of a photo and the
// captions, badges and accessible names of files sent and of the composer's tray.
namespace vesko::ActAttachmentText {

// The shown size of a sent photo: its longer side at `maxSide`, at least 72 × 56; 4 : 3 until
// its size is known.
QSizeF attachmentImageSize(std::optional<double> width, std::optional<double> height,
                           double maxSide);
// "PDF · 2.4 MB"; the parts that are not empty.
QString fileCardCaption(const QString &name, qint64 size);
// Sizes as people read them on this platform: SI units, one decimal.
QString formattedSize(qint64 bytes);
// The file name's extension, upper-cased, at most 4 characters; "FILE" without one.
QString draftBadgeText(const QString &name);
QString draftStatusText(const QString &state, const QString &failure, qint64 size);
QString draftAccessibilityText(bool photo, const QString &name, const QString &state,
                               const QString &failure);

} // namespace vesko::ActAttachmentText
