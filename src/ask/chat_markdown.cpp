#include "ask/chat_markdown.h"

#include "design/font_cache.h"
#include "design/icon_paths.h"
#include "design/tabular_digits.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vesko {

QString rawValue(ChatMarkdownVariant variant)
{
    return variant == ChatMarkdownVariant::tab ? QStringLiteral("tab") : QStringLiteral("drawer");
}

std::optional<ChatMarkdownVariant> chatMarkdownVariantFromRawValue(QStringView raw)
{
    if (raw == u"drawer")
        return ChatMarkdownVariant::drawer;
    if (raw == u"tab")
        return ChatMarkdownVariant::tab;
    return std::nullopt;
}

namespace ChatMarkdown {

namespace {

using Kind = ChatMarkdownBlock::Kind;

// Every pattern of the dialect, compiled once for the process (a function-local static is
// initialised once even when two threads get there together). \s and \d are Unicode-aware, as
// the dialect reads them.
struct Patterns
{
    static constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

    QRegularExpression rule { QStringLiteral("^(-{3,}|\\*{3,}|_{3,})$"), unicode };
    QRegularExpression heading { QStringLiteral("^#{1,4}\\s+"), unicode };
    QRegularExpression label {
        QStringLiteral("^(\\*\\*)?[A-Z][A-Za-z0-9\\s/&,\u2013\u2014-]{1,40}(\\*\\*)?:$"),
        unicode | QRegularExpression::CaseInsensitiveOption
    };
    QRegularExpression boldLabel { QStringLiteral("^\\*\\*[^*]+:\\*\\*\\s*$"), unicode };
    QRegularExpression task { QStringLiteral("^[-*]\\s+\\[([ xX])\\]\\s+(.*)$"), unicode };
    QRegularExpression bullet { QStringLiteral("^[-*\u2022+]\\s+"), unicode };
    QRegularExpression numbered { QStringLiteral("^\\d+\\.\\s+"), unicode };
    QRegularExpression inlineSpan { QStringLiteral("(\\*\\*[^*]+\\*\\*|`[^`]+`|\\*[^*]+\\*)"),
                                    unicode };
    QRegularExpression labelLeading { QStringLiteral("^\\*\\*") };
    QRegularExpression labelColon { QStringLiteral("\\*\\*:\\s*$"), unicode };
    QRegularExpression labelTrailing { QStringLiteral("\\*\\*\\s*$"), unicode };

    static const Patterns &shared()
    {
        static const Patterns patterns;
        return patterns;
    }
};

// The text after the match of a prefix pattern, or nothing when it does not match.
std::optional<QString> afterPrefix(const QRegularExpression &pattern, const QString &line)
{
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return line.mid(match.capturedEnd());
}

struct BlockSpacing
{
    double before;
    double after;
};

BlockSpacing spacing(Kind kind, ChatMarkdownVariant variant, bool first)
{
    const bool drawer = variant == ChatMarkdownVariant::drawer;
    switch (kind) {
    case Kind::paragraph:
        return { 0, 12 };
    case Kind::heading:
        return { drawer ? (first ? 2.0 : 20.0) : 16.0, 8 };
    case Kind::subheading:
        return { drawer ? (first ? 2.0 : 18.0) : 16.0, 8 };
    case Kind::task:
        return { 4, 4 };
    case Kind::bulletList:
    case Kind::numberedList:
        return { 6, drawer ? 14.0 : 12.0 };
    case Kind::rule:
        return { 14, 14 };
    }
    return { 0, 0 };
}

} // namespace

QList<ChatMarkdownBlock> parseBlocks(const QString &text, ChatMarkdownVariant variant)
{
    QList<ChatMarkdownBlock> blocks;
    if (text.isEmpty())
        return blocks;
    const Patterns &p = Patterns::shared();
    const bool tab = variant == ChatMarkdownVariant::tab;

    QStringList paragraph;
    std::optional<ChatMarkdownBlock> list;
    const auto flushParagraph = [&] {
        if (!paragraph.isEmpty()) {
            blocks.append(ChatMarkdownBlock::paragraph(paragraph));
            paragraph.clear();
        }
    };
    const auto flushList = [&] {
        if (list) {
            blocks.append(*list);
            list.reset();
        }
    };
    const auto addItem = [&](Kind kind, QString item) {
        flushParagraph();
        if (list && list->kind != kind)
            flushList();
        if (!list)
            list = ChatMarkdownBlock { kind, {}, {} };
        list->lines.append(std::move(item));
    };

    for (QStringView piece : QStringView(text).split(u'\n')) {
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        const QString line = piece.toString();
        const QString trimmed = line.trimmed();

        if (tab && p.rule.match(trimmed).hasMatch()) {
            flushParagraph();
            flushList();
            blocks.append(ChatMarkdownBlock::rule());
        } else if (trimmed.isEmpty()) {
            flushParagraph();
            flushList();
        } else if (const auto heading = afterPrefix(p.heading, trimmed)) {
            flushParagraph();
            flushList();
            blocks.append(ChatMarkdownBlock::heading(*heading));
        } else if (!tab
                   && (p.label.match(trimmed).hasMatch()
                       || p.boldLabel.match(trimmed).hasMatch())) {
            flushParagraph();
            flushList();
            blocks.append(ChatMarkdownBlock::subheading(labelText(trimmed)));
        } else if (const QRegularExpressionMatch task
                   = tab ? p.task.match(trimmed) : QRegularExpressionMatch();
                   tab && task.hasMatch()) {
            flushParagraph();
            flushList();
            blocks.append(
                ChatMarkdownBlock::task(task.captured(1).toLower() == u"x", task.captured(2)));
        } else if (const auto item = afterPrefix(p.bullet, trimmed)) {
            addItem(Kind::bulletList, *item);
        } else if (const auto item = afterPrefix(p.numbered, trimmed)) {
            addItem(Kind::numberedList, *item);
        } else {
            flushList();
            paragraph.append(line);
        }
    }
    flushParagraph();
    flushList();
    return blocks;
}

QString labelText(const QString &line)
{
    const Patterns &p = Patterns::shared();
    QString text = line;
    text.remove(p.labelLeading);
    text.replace(p.labelColon, QStringLiteral(":"));
    text.remove(p.labelTrailing);
    return text.trimmed();
}

QList<ChatInlineRun> inlineRuns(const QString &text)
{
    QList<ChatInlineRun> runs;
    qsizetype cursor = 0;
    QRegularExpressionMatchIterator matches = Patterns::shared().inlineSpan.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        if (start < cursor || end > text.size())
            continue;
        if (start > cursor)
            runs.append({ ChatInlineKind::plain, text.mid(cursor, start - cursor) });
        const QStringView span = match.capturedView();
        if (span.startsWith(u"**") && span.endsWith(u"**") && span.size() >= 4)
            runs.append({ ChatInlineKind::strong, span.mid(2, span.size() - 4).toString() });
        else if (span.startsWith(u'`') && span.endsWith(u'`'))
            runs.append({ ChatInlineKind::code, span.mid(1, span.size() - 2).toString() });
        else if (span.startsWith(u'*') && span.endsWith(u'*'))
            runs.append({ ChatInlineKind::emphasis, span.mid(1, span.size() - 2).toString() });
        cursor = end;
    }
    if (cursor < text.size())
        runs.append({ ChatInlineKind::plain, text.mid(cursor) });
    return runs;
}

double topGap(qsizetype index, const QList<ChatMarkdownBlock> &blocks, ChatMarkdownVariant variant)
{
    if (index < 0 || index >= blocks.size())
        return 0;
    const double before = spacing(blocks.at(index).kind, variant, index == 0).before;
    if (index == 0)
        return before;
    return std::max(spacing(blocks.at(index - 1).kind, variant, index - 1 == 0).after, before);
}

double trailingPadding(const QList<ChatMarkdownBlock> &blocks, ChatMarkdownVariant variant,
                       bool showsCursor)
{
    if (showsCursor || blocks.isEmpty() || blocks.last().kind == Kind::paragraph)
        return 0;
    return spacing(blocks.last().kind, variant, blocks.size() == 1).after;
}

double cursorTopGap(const QList<ChatMarkdownBlock> &blocks, ChatMarkdownVariant variant)
{
    if (blocks.isEmpty())
        return 0;
    return spacing(blocks.last().kind, variant, blocks.size() == 1).after;
}

double cursorRowHeight(ChatMarkdownVariant variant)
{
    return variant == ChatMarkdownVariant::tab ? 15 * 1.65 : 15 * 1.68;
}

ChatTextStyle blockStyle(Kind kind, ChatMarkdownVariant variant, bool checked)
{
    const bool tab = variant == ChatMarkdownVariant::tab;
    switch (kind) {
    case Kind::paragraph:
        return tab ? ChatTextStyle { 15, 400, ColorToken::inkBody, -0.01, 1.65 }
                   : ChatTextStyle { 15, 500, ColorToken::inkBody, -0.006, 1.68 };
    case Kind::heading:
        return tab ? ChatTextStyle { 15, 600, ColorToken::inkBody, -0.015, 1.65 }
                   : ChatTextStyle { 16.5, 700, ColorToken::inkStrong, -0.022, 1.35 };
    case Kind::subheading:
        return { 15, 650, ColorToken::inkStrong, -0.016, 1.38 };
    case Kind::task: {
        const ColorToken color = checked ? ColorToken::inkMuted : ColorToken::inkBody;
        return tab ? ChatTextStyle { 15, 400, color, -0.01, 1.6 }
                   : ChatTextStyle { 15, 500, color, -0.006, 1.6 };
    }
    case Kind::bulletList:
    case Kind::numberedList:
    case Kind::rule:
        break;
    }
    return tab ? ChatTextStyle { 15, 400, ColorToken::inkBody, -0.01, 1.6 }
               : ChatTextStyle { 15, 500, ColorToken::inkBody, -0.006, 1.65 };
}

double listItemSpacing(ChatMarkdownVariant variant)
{
    return variant == ChatMarkdownVariant::tab ? 4 : 7;
}

namespace {

constexpr double kMarkerFrame = 20;
constexpr double kCheckboxSide = 13;
constexpr double kCheckboxTop = 4;
constexpr double kTaskSpacing = 8;
const QChar kThinSpace(0x2009);

QColor tokenColor(ColorToken token, bool dark)
{
    return colorToken(token).resolve(dark);
}

QString satoshiFace(double weight)
{
    if (weight < 450)
        return QStringLiteral("Satoshi-Regular");
    if (weight < 550)
        return QStringLiteral("Satoshi-Medium");
    return QStringLiteral("Satoshi-Bold");
}

QFont textFont(ChatMarkdownVariant variant, double size, double weight)
{
    if (variant == ChatMarkdownVariant::tab)
        return variableFont(QStringLiteral("Inter-Regular"), size, weight,
                            std::clamp(size, 14.0, 32.0));
    return appFont(satoshiFace(weight), size);
}

void setTracking(QTextCharFormat &format, double points)
{
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(points);
}

// The character format of one inline run in a block's style.
QTextCharFormat runFormat(ChatInlineKind kind, const ChatTextStyle &style,
                          ChatMarkdownVariant variant, bool dark)
{
    const bool tab = variant == ChatMarkdownVariant::tab;
    QTextCharFormat format;
    switch (kind) {
    case ChatInlineKind::plain:
    case ChatInlineKind::emphasis: {
        const QFont font = textFont(variant, style.size, style.weight);
        format.setFont(kind == ChatInlineKind::emphasis ? italicFont(font) : font);
        format.setForeground(tokenColor(style.color, dark));
        setTracking(format, style.size * style.trackingEm);
        break;
    }
    case ChatInlineKind::strong:
        format.setFont(tab ? textFont(variant, style.size, std::max(style.weight, 600.0))
                           : appFont(QStringLiteral("Satoshi-Bold"), style.size));
        format.setForeground(tokenColor(ColorToken::inkStrong, dark));
        setTracking(format, style.size * (tab ? style.trackingEm : -0.015));
        break;
    case ChatInlineKind::code:
        if (tab) {
            QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            font.setPointSizeF(pointSizeForDesignSize(13));
            font.setWeight(QFont::Normal);
            format.setFont(font);
            format.setBackground(tokenColor(ColorToken::codeFill, dark));
            format.setForeground(tokenColor(ColorToken::inkStrong, dark));
        } else {
            format.setFont(appFont(QStringLiteral("SpaceMono-Regular"), 12));
            format.setBackground(borderTint(0x000000, 0.04).resolve(dark));
            format.setForeground(tokenColor(ColorToken::inkCode, dark));
        }
        break;
    }
    return format;
}

void insertRuns(QTextCursor &cursor, const QString &text, const ChatTextStyle &style,
                ChatMarkdownVariant variant, bool dark, bool struck = false)
{
    for (const ChatInlineRun &run : inlineRuns(text)) {
        QTextCharFormat format = runFormat(run.kind, style, variant, dark);
        if (struck)
            format.setFontStrikeOut(true);
        cursor.insertText(run.kind == ChatInlineKind::code
                              ? QString(kThinSpace + run.text + kThinSpace)
                              : run.text,
                          format);
    }
}

QTextBlockFormat blockFormat(const ChatTextStyle &style, double top)
{
    QTextBlockFormat format;
    format.setTopMargin(top);
    format.setLineHeight(std::max(0.0, (style.lineHeight - 1.2) * style.size),
                         QTextBlockFormat::LineDistanceHeight);
    return format;
}

} // namespace

// The checkbox of a task: a rounded square with a 1-point stroke inside its edge, filled and
// ticked when done; 4 points of space above it.
QImage taskCheckboxImage(bool checked, bool dark)
{
    constexpr qreal ratio = 3;
    QImage image(QSize(int(kCheckboxSide * ratio), int((kCheckboxSide + kCheckboxTop) * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, kCheckboxTop + 0.5, kCheckboxSide - 1, kCheckboxSide - 1);
    const QColor body = tokenColor(ColorToken::inkBody, dark);
    QPen pen(checked ? body : dynamicHexColor(0x767676, 0x6E6E6A, 1).resolve(dark), 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(checked ? body : tokenColor(ColorToken::checkboxFill, dark));
    // The stroke runs half a point inside the 2.5-point corners of the box's outer edge.
    painter.drawRoundedRect(box, 2.0, 2.0);
    if (checked) {
        constexpr double iconSide = 10;
        const QRectF frame((kCheckboxSide - iconSide) / 2,
                           kCheckboxTop + (kCheckboxSide - iconSide) / 2, iconSide, iconSide);
        QPen check(tokenColor(ColorToken::inkInverse, dark), iconStrokeWidth(iconSide, 3));
        check.setCapStyle(Qt::RoundCap);
        check.setJoinStyle(Qt::RoundJoin);
        painter.setBrush(Qt::NoBrush);
        painter.strokePath(iconShapePath(VeskoIconName::luCheck, frame), check);
    }
    return image;
}

QString taskCheckboxId(bool checked, bool dark)
{
    QString id = checked ? QStringLiteral("checked") : QStringLiteral("open");
    id += dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    return id;
}

std::optional<QImage> taskCheckboxImage(QStringView id)
{
    for (const bool checked : { false, true }) {
        for (const bool dark : { false, true }) {
            if (id == taskCheckboxId(checked, dark))
                return taskCheckboxImage(checked, dark);
        }
    }
    return std::nullopt;
}

namespace {

void insertTask(QTextCursor &cursor, QTextDocument *document, const ChatMarkdownBlock &block,
                ChatMarkdownVariant variant, bool dark)
{
    const QString name = QStringLiteral("image://") + QLatin1String(kTaskCheckboxProvider)
        + QLatin1Char('/') + taskCheckboxId(block.checked, dark);
    const QUrl url(name);
    if (!document->resource(QTextDocument::ImageResource, url).isValid())
        document->addResource(QTextDocument::ImageResource, url,
                              taskCheckboxImage(block.checked, dark));
    QTextImageFormat image;
    image.setName(name);
    image.setWidth(kCheckboxSide);
    image.setHeight(kCheckboxSide + kCheckboxTop);
    image.setVerticalAlignment(QTextCharFormat::AlignTop);
    image.setToolTip(block.checked ? QStringLiteral("Completed") : QStringLiteral("Not completed"));
    cursor.insertImage(image);
    const ChatTextStyle style = blockStyle(Kind::task, variant, block.checked);
    cursor.insertText(QStringLiteral("\t"), runFormat(ChatInlineKind::plain, style, variant, dark));
    insertRuns(cursor, block.text, style, variant, dark, block.checked);
}

struct MarkerLook
{
    QFont font;
    ColorToken color;
    double gap; // space between the marker's frame and the item
};

MarkerLook markerLook(Kind kind, ChatMarkdownVariant variant)
{
    const bool numbered = kind == Kind::numberedList;
    const double gap = (numbered ? 5.0 : 7.0) + (variant == ChatMarkdownVariant::drawer ? 2.0 : 0);
    if (variant == ChatMarkdownVariant::tab)
        return { variableFont(QStringLiteral("Inter-Regular"), 15, 400, 15.0), ColorToken::inkBody,
                 gap };
    if (numbered)
        return { appFont(QStringLiteral("Satoshi-Bold"), 15), ColorToken::inkSecondary, gap };
    return { appFont(QStringLiteral("Satoshi-Medium"), 13.5), ColorToken::inkTertiary, gap };
}

} // namespace

namespace {

// Writes blocks `from` onwards at the cursor, noting where each one starts in the document. With
// `firstBlock` the cursor stands in an empty block (the document's first, or one left by removing
// what followed the blocks kept), which the first block written takes over; otherwise each block
// starts a new one after the cursor.
void writeBlocks(QTextCursor &cursor, QTextDocument *document,
                 const QList<ChatMarkdownBlock> &blocks, qsizetype from,
                 ChatMarkdownVariant variant, bool dark, bool firstBlock, QList<int> &starts)
{
    starts.resize(from);
    const auto startBlock = [&](const QTextBlockFormat &format, const QTextCharFormat &chars) {
        if (firstBlock) {
            cursor.setBlockFormat(format);
            cursor.setBlockCharFormat(chars);
            cursor.setCharFormat(chars);
            firstBlock = false;
        } else {
            cursor.insertBlock(format, chars);
        }
    };

    for (qsizetype i = from; i < blocks.size(); ++i) {
        const ChatMarkdownBlock &block = blocks.at(i);
        starts.append(firstBlock ? cursor.position() : cursor.position() + 1);
        const double top = topGap(i, blocks, variant);
        switch (block.kind) {
        case Kind::paragraph:
        case Kind::heading:
        case Kind::subheading: {
            const ChatTextStyle style = blockStyle(block.kind, variant);
            startBlock(blockFormat(style, top),
                       runFormat(ChatInlineKind::plain, style, variant, dark));
            // Each source line stays a line of the one paragraph.
            const QString text = block.kind == Kind::paragraph
                ? block.lines.join(QChar(QChar::LineSeparator))
                : block.text;
            insertRuns(cursor, text, style, variant, dark);
            break;
        }
        case Kind::task: {
            const ChatTextStyle style = blockStyle(Kind::task, variant, block.checked);
            QTextBlockFormat format = blockFormat(style, top);
            const double indent = kCheckboxSide + kTaskSpacing;
            format.setTabPositions({ QTextOption::Tab(indent, QTextOption::LeftTab) });
            format.setLeftMargin(indent);
            format.setTextIndent(-indent);
            startBlock(format, runFormat(ChatInlineKind::plain, style, variant, dark));
            insertTask(cursor, document, block, variant, dark);
            break;
        }
        case Kind::bulletList:
        case Kind::numberedList: {
            const ChatTextStyle style = blockStyle(block.kind, variant);
            const MarkerLook marker = markerLook(block.kind, variant);
            const double indent = kMarkerFrame + marker.gap;
            QTextCharFormat markerFormat;
            markerFormat.setFont(marker.font);
            markerFormat.setForeground(tokenColor(marker.color, dark));
            const QTextCharFormat plain = runFormat(ChatInlineKind::plain, style, variant, dark);
            for (qsizetype item = 0; item < block.lines.size(); ++item) {
                QTextBlockFormat format
                    = blockFormat(style, item == 0 ? top : listItemSpacing(variant));
                // The marker right-aligned in its frame, the item after it, and wrapped lines
                // of the item under its first word.
                format.setTabPositions({ QTextOption::Tab(kMarkerFrame, QTextOption::RightTab),
                                         QTextOption::Tab(indent, QTextOption::LeftTab) });
                format.setLeftMargin(indent);
                format.setTextIndent(-indent);
                startBlock(format, plain);
                cursor.insertText(QStringLiteral("\t"), plain);
                // Numbers in cells of one width, so that "1." and "8." line up on their digits,
                // and so do "11." and "18.".
                const TabularText written = insertTabularDigits(
                    cursor,
                    block.kind == Kind::numberedList
                        ? QString(QString::number(item + 1) + QLatin1Char('.'))
                        : QStringLiteral("\u2022"),
                    markerFormat);
                // A marker wider than its frame cannot end at the frame's edge and starts at the
                // line's start instead, where the half cell before its first digit is its own.
                if (written.width > kMarkerFrame && written.leading > 0) {
                    format.setTabPositions(
                        { QTextOption::Tab(written.leading, QTextOption::LeftTab),
                          QTextOption::Tab(indent, QTextOption::LeftTab) });
                    cursor.setBlockFormat(format);
                }
                cursor.insertText(QStringLiteral("\t"), plain);
                insertRuns(cursor, block.lines.at(item), style, variant, dark);
            }
            break;
        }
        case Kind::rule: {
            QTextBlockFormat format;
            format.setTopMargin(top);
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                               QTextLength(QTextLength::PercentageLength, 100));
            // The ruler's own line is as thin as the font allows.
            QTextCharFormat chars;
            QFont font;
            font.setPixelSize(1);
            chars.setFont(font);
            startBlock(format, chars);
            break;
        }
        }
    }
}

} // namespace

void build(QTextDocument *document, const QList<ChatMarkdownBlock> &blocks,
           ChatMarkdownVariant variant, bool dark)
{
    ChatMarkdownWriter().write(document, blocks, variant, dark);
}

} // namespace ChatMarkdown

void ChatMarkdownWriter::write(QTextDocument *document, const QList<ChatMarkdownBlock> &blocks,
                               ChatMarkdownVariant variant, bool dark)
{
    // Blocks that are the same as last time, and come after the same ones, are drawn the same:
    // only the rest is written again. An answer growing at its end rewrites its last block.
    qsizetype same = 0;
    const bool continues = m_document == document && m_variant == variant && m_dark == dark
        && document->characterCount() == m_characters;
    if (continues) {
        while (same < m_blocks.size() && same < blocks.size()
               && m_blocks.at(same) == blocks.at(same))
            ++same;
        if (same == m_blocks.size() && same == blocks.size())
            return;
        // An answer that lost blocks at its end is written whole: it does not happen while
        // streaming, and removing the last blocks would leave an empty one behind.
        if (same == blocks.size())
            same = 0;
    }
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    if (same == 0) {
        document->clear();
        document->setDocumentMargin(0);
        cursor = QTextCursor(document);
    } else if (same < m_starts.size()) {
        // From the start of the first block not kept to the end, which leaves that block empty
        // for the next one to take over. Removing the separator as well would merge the last
        // kept block into it, and that block would take the removed one's format.
        cursor.setPosition(m_starts.at(same));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    } else {
        // Every block is kept and new ones follow.
        cursor.movePosition(QTextCursor::End);
    }
    ChatMarkdown::writeBlocks(cursor, document, blocks, same, variant, dark,
                              same < m_starts.size() || same == 0, m_starts);
    cursor.endEditBlock();
    m_document = document;
    m_blocks = blocks;
    m_variant = variant;
    m_dark = dark;
    m_characters = document->characterCount();
    m_kept = same;
}

} // namespace vesko
