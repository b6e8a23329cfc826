#pragma once

#include "design/color_tokens.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTextDocument>

#include <optional>

namespace vesko {

// Which chat surface an answer is drawn on: the drawer beside a note, or the Ask tab. They differ
// in typography and in two line rules: rules and task items exist only in the tab, label lines
// (short "Label:" lines drawn as subheadings) only in the drawer.
enum class ChatMarkdownVariant { drawer, tab };
QString rawValue(ChatMarkdownVariant variant);
std::optional<ChatMarkdownVariant> chatMarkdownVariantFromRawValue(QStringView raw);

// One block of an answer.
struct ChatMarkdownBlock
{
    enum class Kind { paragraph, heading, subheading, task, bulletList, numberedList, rule };

    Kind kind = Kind::paragraph;
    // The lines of a paragraph (as written, spaces kept) or the items of a list.
    QStringList lines;
    // The text of a heading, subheading or task.
    QString text;
    bool checked = false;

    static ChatMarkdownBlock paragraph(QStringList lines) { return { Kind::paragraph, lines, {} }; }
    static ChatMarkdownBlock heading(QString text) { return { Kind::heading, {}, text }; }
    static ChatMarkdownBlock subheading(QString text) { return { Kind::subheading, {}, text }; }
    static ChatMarkdownBlock task(bool checked, QString text)
    {
        return { Kind::task, {}, text, checked };
    }
    static ChatMarkdownBlock bulletList(QStringList items)
    {
        return { Kind::bulletList, items, {} };
    }
    static ChatMarkdownBlock numberedList(QStringList items)
    {
        return { Kind::numberedList, items, {} };
    }
    static ChatMarkdownBlock rule() { return { Kind::rule, {}, {} }; }

    friend bool operator==(const ChatMarkdownBlock &, const ChatMarkdownBlock &) = default;
};

enum class ChatInlineKind { plain, strong, code, emphasis };

struct ChatInlineRun
{
    ChatInlineKind kind = ChatInlineKind::plain;
    QString text;

    friend bool operator==(const ChatInlineRun &, const ChatInlineRun &) = default;
};

// The typography of one kind of text: size in points, weight on the 100–900 scale, colour
// token, letter spacing as a fraction of the size, line height as a multiple of the size.
struct ChatTextStyle
{
    double size = 15;
    double weight = 400;
    ColorToken color = ColorToken::inkBody;
    double trackingEm = 0;
    double lineHeight = 1.6;

    friend bool operator==(const ChatTextStyle &, const ChatTextStyle &) = default;
};

// The chat's own small Markdown dialect (not CommonMark): each line is read on its own by a
// fixed set of line rules, and the text of every block by one inline pattern (strong, code,
// emphasis; no nesting, no links, no images, no HTML).
namespace ChatMarkdown {

QList<ChatMarkdownBlock> parseBlocks(const QString &text, ChatMarkdownVariant variant);
// The subheading of a label line: "**Next steps:**" and "**Next steps**:" give "Next steps:".
QString labelText(const QString &line);
QList<ChatInlineRun> inlineRuns(const QString &text);

// The space above block `index`, and below the whole column.
double topGap(qsizetype index, const QList<ChatMarkdownBlock> &blocks, ChatMarkdownVariant variant);
double trailingPadding(const QList<ChatMarkdownBlock> &blocks, ChatMarkdownVariant variant,
                       bool showsCursor);
// The space above the streaming cursor: the last block's space after it, 0 without blocks.
double cursorTopGap(const QList<ChatMarkdownBlock> &blocks, ChatMarkdownVariant variant);
// The height of the cursor's row: one line of paragraph text.
double cursorRowHeight(ChatMarkdownVariant variant);

ChatTextStyle blockStyle(ChatMarkdownBlock::Kind kind, ChatMarkdownVariant variant,
                         bool checked = false);
// Spacing between the items of a list.
double listItemSpacing(ChatMarkdownVariant variant);

// The checkbox of a task item as drawn in the given appearance. A document names it
// "image://" kTaskCheckboxProvider "/" followed by its id: a Qt Quick text item fetches a
// document's images by their names as it draws (the document's own resources are not asked),
// and an image provider of that name on its engine (ChatMarkdownDocument adds one) answers from
// here.
inline constexpr char kTaskCheckboxProvider[] = "vesko-task";
QImage taskCheckboxImage(bool checked, bool dark);
QString taskCheckboxId(bool checked, bool dark);
// The checkbox of an id; none for an id that names none.
std::optional<QImage> taskCheckboxImage(QStringView id);

// Writes the blocks into `document` (cleared first), styled for the variant in the given
// appearance. The document holds text and formats only: nothing in it links anywhere or loads
// anything; the one image kind is the task checkbox, drawn here and also added as the document's
// own resource. Rules are drawn in the text item's colour, which the view sets to the divider.
void build(QTextDocument *document, const QList<ChatMarkdownBlock> &blocks,
           ChatMarkdownVariant variant, bool dark);

} // namespace ChatMarkdown

// Writes an answer's blocks into a document again and again as the answer grows: each write
// keeps the blocks that are unchanged since the last one (with the same variant and appearance)
// and writes the rest, so that a streamed answer costs its last block per piece rather than the
// whole answer. A document changed by anyone else is written whole.
class ChatMarkdownWriter
{
public:
    void write(QTextDocument *document, const QList<ChatMarkdownBlock> &blocks,
               ChatMarkdownVariant variant, bool dark);
    // How many blocks the last write kept.
    qsizetype keptBlocks() const { return m_kept; }

private:
    QPointer<QTextDocument> m_document;
    QList<ChatMarkdownBlock> m_blocks;
    // Where each block starts in the document.
    QList<int> m_starts;
    ChatMarkdownVariant m_variant = ChatMarkdownVariant::drawer;
    bool m_dark = false;
    int m_characters = 0;
    qsizetype m_kept = 0;
};

} // namespace vesko
