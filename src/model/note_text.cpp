#include "model/icu_regex.h"
#include "model/note_content.h"

#include <algorithm>

namespace vesko::NoteContent {

using namespace Qt::StringLiterals;

namespace {

struct Rule
{
    const char16_t *pattern;
    int options;
    const char16_t *replacement;
};

constexpr int ML = IcuRegex::AnchorsMatchLines;

QString replace(const QString &text, QStringView pattern, int options, const QString &replacement)
{
    // The fixed patterns always compile; a failure here would leave the text as it is.
    const auto regex = IcuRegex::compile(pattern.toString(), options);
    return regex ? regex->replaceAll(text, replacement) : text;
}

template<size_t N> QString applyRules(QString text, const Rule (&rules)[N])
{
    for (const Rule &rule : rules)
        text = replace(text, rule.pattern, rule.options, QString::fromUtf16(rule.replacement));
    return text;
}

QString keyPointsSection(const QStringList &keyPoints)
{
    QStringList lines;
    for (const QString &point : keyPoints)
        lines.append(u"- "_s + point);
    return u"\n\n## Key Takeaways\n"_s + lines.join(u'\n');
}

QString actionItemsSection(const QList<ActionItem> &items)
{
    QStringList lines;
    for (const ActionItem &item : items)
        lines.append(u"- ["_s + (item.done ? u'x' : u' ') + u"] "_s
                     + cleanActionItemText(item.text));
    return u"\n\n## Action Items\n"_s + lines.join(u'\n');
}

QString composedBody(const Note &note, const QString &summary)
{
    QString body = summary;
    if (!note.keyPoints.isEmpty())
        body += keyPointsSection(note.keyPoints);
    if (!note.actionItems.isEmpty())
        body += actionItemsSection(note.actionItems);
    return body;
}

QString exportTitle(const Note &note)
{
    const QString title = note.title.trimmed();
    return title.isEmpty() ? u"Untitled Note"_s : title;
}

// Lower case compared the way a reader sees it: composed and decomposed accents alike.
QString comparable(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toLower();
}

} // namespace

QString cleanActionItemText(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    static constexpr Rule rules[] = {
        { u"^(\\s*[-*+]\\s+|\\s*\\d+\\.\\s+)+", 0, u"" },
        { u"^(\\s*\\\\*\\s*\\[\\s*[xX]?\\s*\\\\*\\s*\\]\\s*)+", 0, u"" },
        { u"^\\\\+\\s*", 0, u"" },
        { u"^(\\s*[-*+]\\s+)+", 0, u"" },
    };
    return applyRules(*text, rules).trimmed();
}

QString stripMarkdownForPreview(const QString &text)
{
    static constexpr Rule rules[] = {
        { u"^#{1,6}\\s+", ML, u"" },
        { u"^[-*+]\\s+\\\\*\\s*\\[\\s*[xX]?\\s*\\\\*\\s*\\]\\s+", ML, u"" },
        { u"^\\\\*\\s*\\[\\s*[xX]?\\s*\\\\*\\s*\\]\\s+", ML, u"" },
        { u"\\[([^\\]]+)\\]\\([^)]+\\)", 0, u"$1" },
        { u"[*_]{1,3}([^*_]+)[*_]{1,3}", 0, u"$1" },
        { u"`([^`]+)`", 0, u"$1" },
        { u"^>\\s+", ML, u"" },
        { u"[ \\t]+", 0, u" " },
    };
    return applyRules(text, rules).trimmed();
}

QString notePreviewText(const std::optional<QString> &markdown, const QString &fallback)
{
    if (!markdown)
        return fallback;
    const QString trimmed = markdown->trimmed();
    if (trimmed.isEmpty())
        return fallback;

    QStringList lines = trimmed.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }

    // Compiled once for the text, not once a line: a merge of a long note on the main thread
    // takes the preview of its result.
    const auto heading = IcuRegex::compile(u"^#{1,6}\\s+"_s);
    const auto title = IcuRegex::compile(u"^#\\s+"_s);
    const auto item = IcuRegex::compile(u"^[-*]\\s+"_s);
    const auto matchesAt = [](const std::optional<IcuRegex> &regex, const QString &line) {
        return regex && regex->matches(line);
    };
    QStringList collected;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (matchesAt(heading, t)) {
            if (i > 0)
                break;
            if (matchesAt(title, t))
                continue;
            break;
        }
        if (!collected.isEmpty() && matchesAt(item, t))
            break;
        if (t.isEmpty())
            continue;
        collected.append(t);
    }

    const QString paragraph = stripMarkdownForPreview(collected.join(u' ').trimmed());
    if (!paragraph.isEmpty())
        return paragraph;
    for (const QString &line : lines) {
        const QString plain = stripMarkdownForPreview(replace(line, u"^#{1,6}\\s+", 0, {}));
        if (!plain.isEmpty())
            return plain;
    }
    return fallback;
}

QString bodyMarkdown(const Note &note)
{
    if (note.content && !note.content->isEmpty())
        return *note.content;
    return composedBody(note, note.summary);
}

QString markdownExport(const Note &note)
{
    const QString title = exportTitle(note);
    QString body = note.content ? note.content->trimmed() : QString();
    if (body.isEmpty())
        body = composedBody(note, note.summary.trimmed()).trimmed();
    if (body.isEmpty())
        return u"# "_s + title + u'\n';
    if (body.startsWith(u"# "_s))
        return body;
    return u"# "_s + title + u"\n\n"_s + body;
}

QString stripMarkdownForExport(const QString &text)
{
    static constexpr Rule rules[] = {
        { u"^#{1,6}\\s+", ML, u"" },
        { u"^([-*+]\\s+)\\\\*\\[([ xX])\\\\*\\]", ML, u"$1[$2]" },
        { u"\\[([^\\]]+)\\]\\([^)]+\\)", 0, u"$1" },
        { u"[*_]{1,3}([^*_]+)[*_]{1,3}", 0, u"$1" },
        { u"~~([^~]+)~~", 0, u"$1" },
        { u"`([^`]+)`", 0, u"$1" },
        { u"```[a-zA-Z]*\\n([\\s\\S]*?)```", 0, u"$1" },
        { u"^>\\s+", ML, u"" },
        { u"[ \\t]+$", ML, u"" },
        { u"\\n{3,}", 0, u"\n\n" },
    };
    QString unified = text;
    unified.replace(u"\r\n"_s, u"\n"_s);
    return applyRules(unified, rules).trimmed();
}

QString plainTextExport(const Note &note)
{
    const QString title = exportTitle(note);
    const QString content = note.content ? note.content->trimmed() : QString();
    if (!content.isEmpty()) {
        const QString body = stripMarkdownForExport(content);
        if (comparable(body).startsWith(comparable(title)))
            return body;
        return title + u"\n\n"_s + body;
    }

    QStringList blocks { title };
    const QString summary = note.summary.trimmed();
    if (!summary.isEmpty())
        blocks.append(stripMarkdownForExport(summary));
    if (!note.keyPoints.isEmpty()) {
        QStringList lines;
        for (const QString &point : note.keyPoints)
            lines.append(u"• "_s + stripMarkdownForExport(point));
        blocks.append(u"Key Takeaways\n"_s + lines.join(u'\n'));
    }
    if (!note.actionItems.isEmpty()) {
        QStringList lines;
        for (const ActionItem &item : note.actionItems)
            lines.append(u"• ["_s + (item.done ? u'x' : u' ') + u"] "_s
                         + cleanActionItemText(stripMarkdownForExport(item.text)));
        blocks.append(u"Action Items\n"_s + lines.join(u'\n'));
    }
    return blocks.join(u"\n\n"_s);
}

QString exportFileName(const std::optional<QString> &title)
{
    QString name = (title && !title->isEmpty()) ? *title : u"untitled-note"_s;
    name = replace(name, u"\\.md$", IcuRegex::CaseInsensitive, {});
    name = name.trimmed().toLower();
    name = replace(name, u"[^a-z0-9]+", 0, u"-"_s);
    name = replace(name, u"^-+|-+$", 0, {});
    if (name.isEmpty())
        name = u"note"_s;
    if (!name.startsWith(u"vesko-"_s))
        name.prepend(u"vesko-"_s);
    return name + u".md"_s;
}

QString replaceWholeWord(const QString &markdown, const QString &oldWord, const QString &newWord)
{
    const QString from = oldWord.trimmed();
    const QString to = newWord.trimmed();
    if (markdown.isEmpty() || from.isEmpty() || from == to)
        return markdown;
    const auto regex = IcuRegex::compile(u"(?<![\\p{L}\\p{N}_])"_s + IcuRegex::escapedPattern(from)
                                         + u"(?![\\p{L}\\p{N}_])"_s);
    if (!regex)
        return markdown;
    return regex->replaceAll(markdown, IcuRegex::escapedTemplate(to));
}

QString toggleChecklistItem(const QString &markdown, const QString &itemText, bool done,
                            qsizetype occurrence)
{
    // Task lines whose text is exactly the item's (trailing blanks aside) come first: ticking
    // "Ship" must not tick an earlier "Ship it". The lines that only start with the text come
    // after them, so that a line the user lengthened still follows its item. A note may list one
    // text several times; its n-th item of that text owns the n-th of these lines, so ticking
    // the second of two "Call Ann" items ticks the second line, not the first again.
    const QString task
        = u"([-*]\\s+\\[)([ xX])(\\]\\s+"_s + IcuRegex::escapedPattern(itemText) + u')';
    const auto whole = IcuRegex::compile(task + u"(?=[ \\t]*$)"_s,
                                         IcuRegex::CaseInsensitive | IcuRegex::AnchorsMatchLines);
    const auto start = IcuRegex::compile(task, IcuRegex::CaseInsensitive);
    if (!whole || !start || occurrence < 0)
        return markdown;
    QList<IcuRegex::Span> marks = whole->allMatches(markdown, 2);
    const qsizetype wholeCount = marks.size();
    for (const IcuRegex::Span &mark : start->allMatches(markdown, 2)) {
        const bool isWhole
            = std::any_of(marks.cbegin(), marks.cbegin() + wholeCount,
                          [&](const IcuRegex::Span &w) { return w.start == mark.start; });
        if (!isWhole)
            marks.append(mark);
    }
    if (occurrence >= marks.size() || marks.at(occurrence).start < 0)
        return markdown;
    const IcuRegex::Span mark = marks.at(occurrence);
    QString toggled = markdown;
    toggled.replace(mark.start, mark.end - mark.start, done ? u"x"_s : u" "_s);
    return toggled;
}

} // namespace vesko::NoteContent
