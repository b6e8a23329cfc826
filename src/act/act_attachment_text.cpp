#include "act/act_attachment_text.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vesko::ActAttachmentText {

using namespace Qt::StringLiterals;

namespace {

// Rounds halves away from zero.
double roundedPoint(double value)
{
    return std::round(value);
}

} // namespace

QSizeF attachmentImageSize(std::optional<double> width, std::optional<double> height,
                           double maxSide)
{
    const double w = std::max(1.0, width.value_or(4));
    const double h = std::max(1.0, height.value_or(3));
    const double scale = std::min(maxSide / h, maxSide / w);
    return { std::max(72.0, roundedPoint(w * scale)), std::max(56.0, roundedPoint(h * scale)) };
}

QString formattedSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

namespace {

QString extensionOf(const QString &name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    if (dot <= 0 || dot == last.size() - 1)
        return {};
    return last.mid(dot + 1);
}

} // namespace

QString fileCardCaption(const QString &name, qint64 size)
{
    QStringList parts;
    const QString extension = extensionOf(name).toUpper();
    if (!extension.isEmpty())
        parts.append(extension);
    if (size >= 1)
        parts.append(formattedSize(size));
    return parts.join(u" \u00B7 "_s);
}

QString draftBadgeText(const QString &name)
{
    const QString extension = extensionOf(name).toUpper();
    return extension.isEmpty() ? u"FILE"_s : extension.left(4);
}

QString draftStatusText(const QString &state, const QString &failure, qint64 size)
{
    if (state == "preparing"_L1 || state == "uploading"_L1)
        return u"Uploading\u2026"_s;
    if (state == "failed"_L1)
        return failure + u" \u00B7 Retry"_s;
    return size >= 1 ? formattedSize(size) : QString();
}

QString draftAccessibilityText(bool photo, const QString &name, const QString &state,
                               const QString &failure)
{
    QString text = (photo ? u"Photo "_s : u"File "_s) + name;
    if (state == "preparing"_L1 || state == "uploading"_L1)
        text += u", uploading"_s;
    else if (state == "failed"_L1)
        text += u", "_s + failure + u". Click to try again."_s;
    return text;
}

} // namespace vesko::ActAttachmentText
