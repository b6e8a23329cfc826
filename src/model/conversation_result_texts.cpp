// The plan-result half of ConversationFormatting: texts and links made from an Act plan's output
// and from the service's report of the carried-out plan.
#include "model/conversation_formatting.h"

#include "model/icu_regex.h"
#include "model/invite_formatting.h"
#include "model/user_characters.h"
#include "model/wire_reader.h"

#include <QSet>

namespace vesko::ConversationFormatting {

using namespace Qt::StringLiterals;

namespace {

// Asana, Slack and a missing provider all use "task". `tasksDoneSummary` appends a plain "s" for
// the plural, so a new noun must form its plural that way.
QString doneNoun(const std::optional<ToolProvider> &provider)
{
    if (provider == ToolProvider::linear || provider == ToolProvider::jira
        || provider == ToolProvider::github)
        return u"issue"_s;
    return u"task"_s;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// Strict mode makes Qt reject malformed text instead of repairing it. A valid result may still
// lack a scheme or host, as a relative link does, so a caller that needs the host must check it.
std::optional<QUrl> parsedUrl(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The text before the first space, leading spaces skipped.
QString firstWord(const QString &name)
{
    qsizetype start = 0;
    while (start < name.size() && name[start] == u' ')
        ++start;
    // Without a further space the rest of the name is taken, since a length of -1 means up to the
    // end. A name of spaces only gives an empty string.
    const qsizetype end = name.indexOf(u' ', start);
    return name.mid(start, end < 0 ? -1 : end - start);
}

// Expects a lower-case host. The character before the domain must be a dot: "team.slack.com" has
// one at index 14 - 9 - 1 = 4 and matches, while "notslack.com" has "t" at index 2 and does not.
bool isHostOrSubdomain(const QString &host, QStringView domain)
{
    return host == domain
        || (host.endsWith(domain) && host.size() > domain.size()
            && host[host.size() - domain.size() - 1] == u'.');
}

// As mailQueryEncode, with `keep` also left as it is.
QString percentEncoded(const QString &text, char keep)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString encoded;
    // Each byte grows to three characters at most, so this reserve covers the worst case.
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        // `char` may be signed. Without the cast, a byte above 0x7F could be negative, and the
        // shift below would index before the start of `hex`.
        const auto c = static_cast<unsigned char>(byte);
        // `keep` is a single ASCII character, and 0 stands for none. The test for non-zero matters
        // because a NUL byte in the text would otherwise equal `keep` and pass unencoded.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
            || (c >= '0' && c <= '9') || c == '*' || c == '-' || c == '.' || c == '_'
            || (keep && c == static_cast<unsigned char>(keep));
        if (plain) {
            encoded += QLatin1Char(char(c));
        } else {
            // The high half of the byte comes first: "é" is the bytes C3 A9 and becomes "%C3%A9".
            encoded += u'%';
            encoded += QLatin1Char(hex[c >> 4]);
            encoded += QLatin1Char(hex[c & 0xf]);
        }
    }
    return encoded;
}

} // namespace

QString toolName(const std::optional<ToolProvider> &provider)
{
    if (!provider)
        return u"your tasks app"_s;
    switch (*provider) {
    case ToolProvider::linear:
        return u"Linear"_s;
    case ToolProvider::asana:
        return u"Asana"_s;
    case ToolProvider::jira:
        return u"Jira"_s;
    case ToolProvider::github:
        return u"GitHub"_s;
    case ToolProvider::slack:
        return u"Slack"_s;
    }
    // Reached only if the value is none of the listed providers. The switch has no default, so
    // compilers can warn when a new provider is not handled.
    return u"your tasks app"_s;
}

QString nameList(const QStringList &names, qsizetype limit)
{
    // The clamp turns a negative limit into 0 and a large one into the list's size, so the
    // remainder counted below is never negative.
    const qsizetype shown = std::clamp<qsizetype>(limit, 0, names.size());
    if (shown < names.size())
        return names.mid(0, shown).join(u", "_s) + u" and "_s
            + QString::number(names.size() - shown) + u" more"_s;
    // No names give an empty string, one name stands alone and two read "Ann and Bo". From three
    // on, commas join all but the last.
    if (names.size() < 3)
        return names.join(u" and "_s);
    return names.mid(0, names.size() - 1).join(u", "_s) + u" and "_s + names.last();
}

QString destinationText(const SlackDestination &destination)
{
    if (destination.type == SlackDestination::Kind::dm)
        return u"direct message to "_s + destination.name;
    return u'#' + destination.name;
}

// Pairs the item with the created task at the same position, so `items` and `created` must keep
// the same order. An index outside `created` gives the line without reference and link. A full
// line reads "- Fix login (ENG-12 · owner: Ann)".
QString taskLine(qsizetype index, const TaskItem &item, const TasksOutput &output)
{
    std::optional<CreatedTaskRef> created;
    if (output.created && index >= 0 && index < output.created->size())
        created = output.created->at(index);

    QStringList details;
    // Missing and empty details are skipped, so no stray separator appears, and without any detail
    // the brackets go too.
    const auto add = [&details](const std::optional<QString> &detail) {
        if (detail && !detail->isEmpty())
            details.append(*detail);
    };
    if (created)
        add(created->ref);
    // A resolved assignee wins over the name given as text, which is used only when there is none.
    const std::optional<QString> owner = item.assignee ? item.assignee->name : item.assigneeName;
    if (owner)
        add(u"owner: "_s + *owner);
    if (item.dueDate)
        add(u"due "_s + *item.dueDate);
    if (item.priority)
        add(rawValue(*item.priority) + u" priority"_s);
    if (created)
        add(created->url);

    QString line = u"- "_s + item.title;
    if (!details.isEmpty())
        line += u" ("_s + details.join(u" \u00b7 "_s) + u')';
    // Every line of the description is indented by two spaces to stay under its bullet. `replace`
    // changes the string in place, so it works on a copy.
    if (!item.description.isEmpty())
        line += u"\n  "_s + QString(item.description).replace(u'\n', u"\n  "_s);
    return line;
}

QString tasksText(const TasksOutput &output)
{
    // As with the owner of a task, the resolved target comes before the name given as text. The
    // heading then reads, for example, "TASKS in Linear · Web".
    const std::optional<QString> target = output.target ? output.target->name : output.targetName;
    QString tool = toolName(output.provider);
    if (target)
        tool += u" \u00b7 "_s + *target;
    QStringList lines { (output.created ? u"TASKS CREATED"_s : u"TASKS"_s) + u" in "_s + tool };
    for (qsizetype i = 0; i < output.items.size(); ++i)
        lines.append(taskLine(i, output.items.at(i), output));
    return lines.join(u'\n');
}

// Tries the output kinds in turn; each kind has its own layout, and an e-mail without recipients
// leaves out the "To:" line.
QString draftText(const AgentOutput &output)
{
    if (const auto *email = output.as<AgentOutput::Email>()) {
        QString text;
        if (!email->to.isEmpty())
            text += u"To: "_s + email->to.join(u", "_s) + u'\n';
        return text + u"Subject: "_s + email->subject + u"\n\n"_s + email->body;
    }
    if (const auto *note = output.as<AgentOutput::Note>())
        return note->title + u"\n\n"_s + note->body;
    if (const auto *event = output.as<CalendarEventOutput>())
        return InviteFormatting::summary(*event);
    if (const auto *tasks = output.as<TasksOutput>())
        return tasksText(*tasks);
    // The kinds handled above have returned, and the pointer is used without a check. A new kind
    // of output needs its own branch before this line.
    const auto *message = output.as<SlackMessageOutput>();
    // The resolved channel comes first, then the name given as text, shown as it stands without an
    // added "#", then this placeholder.
    QString destination = u"(no channel)"_s;
    if (message->channel)
        destination = destinationText(*message->channel);
    else if (!message->channelName.isEmpty())
        destination = message->channelName;
    QString text = u"SLACK MESSAGE to "_s + destination;
    if (message->postedUrl)
        text += u" (posted: "_s + *message->postedUrl + u')';
    return text + u"\n\n"_s + message->text;
}

std::optional<QString> tasksDoneSummary(const TasksOutput &output)
{
    // Without `created` the plan has not been reported as carried out. An empty list is different:
    // it was reported, but with no tasks, and gets its own sentence.
    if (!output.created)
        return std::nullopt;
    const QString tool = toolName(output.provider);
    if (output.created->isEmpty())
        return u"Nothing was created in "_s + tool + u'.';

    QStringList labels;
    // A task is named by its reference, or by its quoted title if it has none.
    for (const CreatedTaskRef &created : *output.created)
        labels.append(created.ref ? *created.ref : quoted(created.title));
    // Five or more tasks are only counted, as in "5 issues". Up to four are named, and as the
    // limit is also 4, `nameList` never adds "and 1 more" here.
    const QString count = labels.size() >= 5
        ? QString::number(labels.size()) + u' ' + doneNoun(output.provider) + u's'
        : nameList(labels, 4);
    const QString target = output.target ? u" ("_s + output.target->name + u')' : QString();

    QStringList assignees;
    for (const TaskItem &item : output.items) {
        if (!item.assignee || item.assignee->name.isEmpty())
            continue;
        // Names are compared after they are cut to the first word, so "Ann Lee" and "Ann Ray"
        // appear as one "Ann". The order is that of the items.
        const QString word = firstWord(item.assignee->name);
        if (!assignees.contains(word))
            assignees.append(word);
    }
    const QString assigned
        = assignees.isEmpty() ? QString() : u", assigned to "_s + nameList(assignees, 3);
    // The target and assignee parts bring their own leading space or comma and may be empty, so
    // they join without gaps: "Created ENG-1 and ENG-2 in Linear (Web), assigned to Ann."
    return u"Created "_s + count + u" in "_s + tool + target + assigned + u'.';
}

std::optional<QString> doneSummary(const AgentOutput &output)
{
    // For an e-mail, both sentences say that the user still has to send it; the text must not
    // claim that it was sent.
    if (const auto *email = output.as<AgentOutput::Email>()) {
        if (email->to.isEmpty())
            return u"Your email is open in your mail app. Add who it's for, then send."_s;
        return u"Your email to "_s + nameList(email->to, 3)
            + u" is open in your mail app. Hit send when it looks right."_s;
    }
    if (const auto *note = output.as<AgentOutput::Note>())
        return u"Saved "_s + quoted(note->title) + u" to your notes."_s;
    if (output.as<CalendarEventOutput>())
        return std::nullopt;
    if (const auto *tasks = output.as<TasksOutput>())
        return tasksDoneSummary(*tasks);
    // Here too only the Slack kind may be left, as the pointer is not checked. Without a channel
    // the sentence reads "Posted to Slack."
    const auto *message = output.as<SlackMessageOutput>();
    QString where = u"Slack"_s;
    if (message->channel)
        where = message->channel->type == SlackDestination::Kind::dm
            ? message->channel->name
            : u'#' + message->channel->name;
    return u"Posted to "_s + where + u'.';
}

std::optional<QString> serviceName(const std::optional<QString> &link)
{
    const std::optional<QUrl> url = parsedUrl(link);
    if (!url)
        return std::nullopt;
    // Lower case is what `isHostOrSubdomain` and the exact comparisons below expect.
    const QString host = url->host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    if (isHostOrSubdomain(host, u"slack.com"))
        return u"Slack"_s;
    if (isHostOrSubdomain(host, u"linear.app"))
        return u"Linear"_s;
    if (isHostOrSubdomain(host, u"asana.com"))
        return u"Asana"_s;
    if (isHostOrSubdomain(host, u"atlassian.net"))
        return u"Jira"_s;
    // GitHub and Google Calendar need the exact host, unlike the services above: "gist.github.com"
    // gives no name.
    if (host == u"github.com")
        return u"GitHub"_s;
    if (host == u"calendar.google.com")
        return u"Google Calendar"_s;
    for (QStringView outlook :
         { u"outlook.office.com", u"outlook.office365.com", u"outlook.live.com", u"office.com" }) {
        if (isHostOrSubdomain(host, outlook))
            return u"Outlook"_s;
    }
    return std::nullopt;
}

// A label sent by the service wins over everything worked out here. Otherwise the kind of output
// decides, and the link's host fills in where the output does not name the service.
QString openLabel(const AgentOutput &output, const PlanDoneInfo &info)
{
    if (info.urlLabel)
        return *info.urlLabel;
    const std::optional<QString> service = serviceName(info.url);
    if (output.as<CalendarEventOutput>()) {
        // An empty `service` equals neither name, so it is dereferenced only when it holds a
        // value.
        const bool known = service == u"Google Calendar"_s || service == u"Outlook"_s;
        return u"Open in "_s + (known ? *service : u"calendar"_s);
    }
    if (const auto *tasks = output.as<TasksOutput>()) {
        // The plan's own provider goes before the link's host, so the label names the tool even if
        // the link's host is unknown.
        const std::optional<QString> tool
            = tasks->provider ? std::optional(toolName(tasks->provider)) : service;
        if (!tool)
            return u"Open"_s;
        std::optional<QString> ref;
        // With two or more created tasks, the label names the first one's reference, as in "Open
        // ENG-1 in Linear". With one it is just "Open in Linear".
        if (tasks->created && tasks->created->size() >= 2)
            ref = tasks->created->first().ref;
        return u"Open "_s + (ref ? *ref + u' ' : QString()) + u"in "_s + *tool;
    }
    if (output.as<SlackMessageOutput>())
        return u"Open in Slack"_s;
    return service ? u"Open in "_s + *service : u"Open"_s;
}

QList<DoneLink> doneLinks(const PlanDoneInfo &info, const AgentOutput &output)
{
    QList<DoneLink> links;
    if (const std::optional<QUrl> join = parsedUrl(info.joinUrl))
        links.append({ u"Join"_s, *join });
    // With fewer than two listed links, the single open link is used, and a lone entry of
    // `info.links` is not read.
    if (info.links.size() < 2) {
        if (const std::optional<QUrl> url = parsedUrl(info.url))
            links.append({ openLabel(output, info), *url });
        return links;
    }
    // The first ten are taken before parsing, so a link that does not parse uses up a place and no
    // later one moves up. "Join" is not counted among the ten.
    for (const PlanDoneLink &link : info.links.mid(0, 10)) {
        if (const std::optional<QUrl> url = parsedUrl(link.url))
            links.append({ link.label, *url });
    }
    return links;
}

QString mailQueryEncode(const QString &text)
{
    return percentEncoded(text, 0);
}

QString mailtoURL(const QStringList &to, const QString &subject, const QString &body)
{
    QStringList recipients;
    // Recipients are encoded one by one and joined afterwards, so a comma inside one becomes "%2C"
    // and only the commas added here separate addresses.
    for (const QString &recipient : to)
        recipients.append(percentEncoded(recipient, '@'));
    QStringList items;
    if (!subject.isEmpty())
        items.append(u"subject="_s + mailQueryEncode(subject));
    // The body is cut before it is encoded. Cutting afterwards could split a sequence such as
    // "%C3%A9". This item is added even for an empty body, so the "?" is always followed by a
    // field.
    items.append(u"body="_s + mailQueryEncode(firstCharacters(body, 1800)));
    return u"mailto:"_s + recipients.join(u',') + u'?' + items.join(u'&');
}

QStringList emailAddresses(const QString &text)
{
    // Compiled once, on the first call. The result is dereferenced unchecked, so an edited pattern
    // must still compile.
    static const IcuRegex address
        = *IcuRegex::compile(u"^[^\\s@<>(),;:\"]+@[^\\s@<>(),;:\"]+\\.[^\\s@<>(),;:\"]+$"_s);
    QStringList found;
    qsizetype start = 0;
    // The loop runs one step past the last character, so that the end of the text closes the last
    // piece as a separator would. It stops early once ten addresses are found.
    for (qsizetype i = 0; i <= text.size() && found.size() < 10; ++i) {
        if (i < text.size()) {
            const QChar c = text[i];
            if (c != u',' && c != u';' && c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                continue;
        }
        QString piece = trimmedPlain(QStringView(text).sliced(start, i - start));
        // Set for every piece, valid or not. Two separators in a row therefore give an empty
        // piece, which is rejected below.
        start = i + 1;
        if (piece.startsWith(u'<'))
            piece.remove(0, 1);
        if (piece.endsWith(u'>'))
            piece.chop(1);
        // Lower-casing comes before the duplicate check, so addresses that differ only in case are
        // kept once, at the first one's place.
        piece = piece.toLower();
        if (!piece.isEmpty() && address.matches(piece) && !found.contains(piece))
            found.append(piece);
    }
    return found;
}

} // namespace vesko::ConversationFormatting
