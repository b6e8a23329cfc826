/*
 * Pins the exact sentences, button labels and links that are built from an agent's output and the
 * info of a finished step. Most cases start as JSON text: output() and info() read it into a
 * record, the function under test turns that into text, and the whole string is compared, so
 * wording, blanks and line breaks all count. The name, mail link and address helpers are called
 * directly with strings. The tests share no state, so their order does not matter.
 */
#include "model/conversation_formatting.h"
#include "wire_test_support.h"

#include <gtest/gtest.h>

using namespace vesko;
using namespace vesko::ConversationFormatting;
using namespace Qt::StringLiterals;

namespace {

// The reader's error is not caught here, so a text that AgentOutput refuses fails the test instead
// of giving an empty output.
AgentOutput output(const char *text)
{
    return AgentOutput::read(json(text).toObject());
}

PlanDoneInfo info(const char *text)
{
    return PlanDoneInfo::read(json(text).toObject());
}

// Joins title and address into one string per link, so that a single list comparison checks the
// titles, the targets and their order.
QStringList titles(const QList<DoneLink> &links)
{
    QStringList result;
    for (const DoneLink &link : links)
        result.append(link.title + u' ' + link.url.toString());
    return result;
}

} // namespace

TEST(PlanResultTextsTest, NameLists)
{
    const QStringList four { u"Ann"_s, u"Bo"_s, u"Cy"_s, u"Di"_s };
    EXPECT_EQ(nameList({}, 3), QString());
    EXPECT_EQ(nameList({ u"Ann"_s }, 3), u"Ann"_s);
    EXPECT_EQ(nameList(four.mid(0, 2), 3), u"Ann and Bo"_s);
    EXPECT_EQ(nameList(four.mid(0, 3), 3), u"Ann, Bo and Cy"_s);
    // The limit is the number of names spelled out, and the rest is counted: 4 names with limit 3
    // leave 4 - 3 = 1 more.
    EXPECT_EQ(nameList(four, 3), u"Ann, Bo, Cy and 1 more"_s);
    // When the limit equals the number of names nothing is left to count, so the last name is
    // joined with "and".
    EXPECT_EQ(nameList(four, 4), u"Ann, Bo, Cy and Di"_s);
    EXPECT_EQ(nameList(four, 0), u" and 4 more"_s);
}

TEST(PlanResultTextsTest, DraftTexts)
{
    // An email without recipients has no "To:" line, but the "Subject:" line stays even when the
    // subject is empty.
    EXPECT_EQ(draftText(output(R"({"kind":"email","subject":"","body":"Hi"})")),
              u"Subject: \n\nHi"_s);
    EXPECT_EQ(draftText(output(R"({"kind":"email","to":["a@b.c","d@e.f"],"subject":"S",
                                   "body":"B"})")),
              u"To: a@b.c, d@e.f\nSubject: S\n\nB"_s);
    EXPECT_EQ(draftText(output(R"({"kind":"note","title":"T","body":"B"})")), u"T\n\nB"_s);
    // The event has no end, so the text assumes half an hour: 15:00 becomes 3:00 – 3:30 PM.
    EXPECT_EQ(draftText(output(R"({"kind":"calendar_event","title":"Sync",
        "start":"2026-03-04T15:00","timeZone":"UTC","videoCall":false})")),
              u"Sync\nWed, Mar 4, 3:00 – 3:30 PM UTC"_s);
    EXPECT_EQ(draftText(output(R"({"kind":"slack_message","text":"hey",
        "channel":{"id":"U1","name":"Ann","type":"dm"},"posted":{"url":"https://s.test/p"}})")),
              u"SLACK MESSAGE to direct message to Ann (posted: https://s.test/p)\n\nhey"_s);
    // Without a channel record the channelName is used as it stands, so its own "#" is not
    // doubled.
    EXPECT_EQ(draftText(output(R"({"kind":"slack_message","text":"hey","channelName":"#ops"})")),
              u"SLACK MESSAGE to #ops\n\nhey"_s);
    EXPECT_EQ(draftText(output(R"({"kind":"slack_message","text":"hey"})")),
              u"SLACK MESSAGE to (no channel)\n\nhey"_s);
}

TEST(PlanResultTextsTest, TasksTextLinesByPosition)
{
    // The target's name "Design" wins over targetName, and the assignee's "Ann Lee" over
    // assigneeName. The one created entry belongs to the first item, so only that line gets a
    // reference and a link. Each line of the description is indented by two blanks to stay under
    // its task.
    const AgentOutput tasks = output(R"({"kind":"tasks","provider":"linear",
        "target":{"id":"t","name":"Design"},"targetName":"ignored","items":[
          {"title":"Fix login","description":"Steps:\n1. open","assignee":{"id":"u","name":"Ann Lee"},
           "assigneeName":"Ann","dueDate":"2026-05-07","priority":"urgent"},
          {"title":"Write docs","assigneeName":"Bo"}],
        "created":[{"title":"Fix login","ref":"ENG-1","url":"https://linear.app/x/ENG-1"}]})");
    EXPECT_EQ(draftText(tasks),
              u"TASKS CREATED in Linear · Design\n"
              u"- Fix login (ENG-1 · owner: Ann Lee · due 2026-05-07 · urgent priority · "
              u"https://linear.app/x/ENG-1)\n  Steps:\n  1. open\n"
              u"- Write docs (owner: Bo)"_s);
    // Without a created list the heading is "TASKS", not "TASKS CREATED", and a task with no
    // details gets no empty brackets.
    EXPECT_EQ(draftText(output(R"({"kind":"tasks","targetName":"Inbox","items":[{"title":"x"}]})")),
              u"TASKS in your tasks app · Inbox\n- x"_s);
}

TEST(PlanResultTextsTest, DoneSummaries)
{
    // Each row pairs an output with its sentence. Four recipients show three names and "1 more".
    // Two created tasks are named, by reference or else by quoted title, while five are only
    // counted. "  Ann Lee" and "Ann Park" both shorten to "Ann", which is said once.
    const std::pair<const char *, const char *> cases[] = {
        { R"({"kind":"email"})",
          "Your email is open in your mail app. Add who it's for, then send." },
        { R"({"kind":"email","to":["a@b.c","d@e.f","g@h.i","j@k.l"]})",
          "Your email to a@b.c, d@e.f, g@h.i and 1 more is open in your mail app. Hit send when "
          "it looks right." },
        { R"({"kind":"note","title":"Recap"})", "Saved \"Recap\" to your notes." },
        { R"({"kind":"slack_message","text":"x","channel":{"id":"U","name":"Ann","type":"dm"}})",
          "Posted to Ann." },
        { R"({"kind":"slack_message","text":"x","channel":{"id":"C","name":"ops","type":"channel"}})",
          "Posted to #ops." },
        { R"({"kind":"slack_message","text":"x","channelName":"#ops"})", "Posted to Slack." },
        { R"({"kind":"tasks","provider":"linear","items":[{"title":"x"}],"created":[
            {"ref":"A-1"},{"ref":"A-2"},{"ref":"A-3"},{"ref":"A-4"},{"ref":"A-5"}]})",
          "Created 5 issues in Linear." },
        { R"({"kind":"tasks","provider":"asana","target":{"id":"p","name":"Launch"},
            "items":[{"title":"x","assignee":{"id":"1","name":"  Ann Lee"}},
                     {"title":"y","assignee":{"id":"2","name":"Ann Park"}},
                     {"title":"z","assigneeName":"Cy"}],
            "created":[{"ref":"T-1"},{"title":"Write docs"}]})",
          "Created T-1 and \"Write docs\" in Asana (Launch), assigned to Ann." },
        { R"({"kind":"tasks","items":[{"title":"x"}],"created":[]})",
          "Nothing was created in your tasks app." },
        { R"({"kind":"tasks","items":[{"title":"x"}],"created":[{"title":"a"},{"title":"b"},
            {"title":"c"},{"title":"d"},{"title":"e"}]})",
          "Created 5 tasks in your tasks app." },
    };
    for (const auto &[text, sentence] : cases)
        EXPECT_EQ(doneSummary(output(text)), QString::fromUtf8(sentence)) << text;
    // A missing created list gives no sentence at all, unlike the empty list in the table, which
    // reports that nothing was created.
    EXPECT_FALSE(doneSummary(output(R"({"kind":"tasks","items":[{"title":"x"}]})")));
    EXPECT_FALSE(doneSummary(output(R"({"kind":"calendar_event","start":"2026-03-04T15:00",
                                        "timeZone":"UTC"})")));
}

TEST(PlanResultTextsTest, ServiceNamesByHost)
{
    // The host decides, not the path. Slack matches its domain and a subdomain, but "notslack.com"
    // shows that the match must begin at a dot. GitHub and Google Calendar do not accept the extra
    // or different subdomains tried here. Letter case does not matter, and a text without a host
    // has no service.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        { "https://acme.slack.com/archives/C1", u"Slack"_s },
        { "https://slack.com", u"Slack"_s },
        { "https://notslack.com", std::nullopt },
        { "https://linear.app/acme/issue/ENG-1", u"Linear"_s },
        { "https://app.asana.com/0/1", u"Asana"_s },
        { "https://acme.atlassian.net/browse/X-1", u"Jira"_s },
        { "https://GitHub.com/acme/repo/issues/1", u"GitHub"_s },
        { "https://gist.github.com/x", std::nullopt },
        { "https://calendar.google.com/event?eid=1", u"Google Calendar"_s },
        { "https://www.calendar.google.com", std::nullopt },
        { "https://outlook.office.com/calendar", u"Outlook"_s },
        { "https://outlook.office365.com/owa", u"Outlook"_s },
        { "https://outlook.live.com/mail", u"Outlook"_s },
        { "https://www.office.com", u"Outlook"_s },
        { "https://example.com", std::nullopt },
        { "not a url", std::nullopt },
        { "mailto:a@b.c", std::nullopt },
    };
    for (const auto &[link, name] : cases)
        EXPECT_EQ(serviceName(QString::fromUtf8(link)), name) << link;
    EXPECT_FALSE(serviceName(std::nullopt));
}

TEST(PlanResultTextsTest, OpenLabelsAndLinks)
{
    // A calendar event ignores the Slack host of its link and keeps the general label, but it does
    // take the name of a calendar service.
    const AgentOutput calendar = output(R"({"kind":"calendar_event","start":"2026-03-04T15:00",
        "timeZone":"UTC"})");
    EXPECT_EQ(openLabel(calendar, info(R"({"label":"x","url":"https://acme.slack.com/a"})")),
              u"Open in calendar"_s);
    EXPECT_EQ(openLabel(calendar, info(R"({"label":"x","url":"https://calendar.google.com/e"})")),
              u"Open in Google Calendar"_s);
    // A urlLabel given with the info wins over every label worked out from the output.
    EXPECT_EQ(openLabel(calendar, info(R"({"label":"x","urlLabel":"See it"})")), u"See it"_s);

    const AgentOutput one = output(R"({"kind":"tasks","provider":"jira","items":[{"title":"x"}],
        "created":[{"ref":"J-1"}]})");
    EXPECT_EQ(openLabel(one, info(R"({"label":"x"})")), u"Open in Jira"_s);
    // With two created issues "Open in Jira" would not say which one opens, so the label names the
    // first, J-1.
    const AgentOutput two = output(R"({"kind":"tasks","provider":"jira","items":[{"title":"x"}],
        "created":[{"ref":"J-1"},{"ref":"J-2"}]})");
    EXPECT_EQ(openLabel(two, info(R"({"label":"x"})")), u"Open J-1 in Jira"_s);
    // Without a provider the host of the link supplies the name, and without either the label is
    // just "Open".
    const AgentOutput noProvider = output(R"({"kind":"tasks","items":[{"title":"x"}]})");
    EXPECT_EQ(openLabel(noProvider, info(R"({"label":"x","url":"https://app.asana.com/1"})")),
              u"Open in Asana"_s);
    EXPECT_EQ(openLabel(noProvider, info(R"({"label":"x"})")), u"Open"_s);
    EXPECT_EQ(openLabel(output(R"({"kind":"slack_message","text":"x"})"), info(R"({"label":"x"})")),
              u"Open in Slack"_s);
    EXPECT_EQ(openLabel(output(R"({"kind":"note"})"), info(R"({"label":"x"})")), u"Open"_s);
    EXPECT_EQ(openLabel(output(R"({"kind":"email"})"),
                        info(R"({"label":"x","url":"https://outlook.live.com/m"})")),
              u"Open in Outlook"_s);

    // The join link comes before the plain one, and the single entry "One" in links adds nothing
    // to them.
    const AgentOutput note = output(R"({"kind":"note"})");
    EXPECT_EQ(titles(doneLinks(info(R"({"label":"x","url":"https://a.test",
        "joinUrl":"https://meet.test/j","links":[{"label":"One","url":"https://one.test"}]})"),
                               note)),
              (QStringList { u"Join https://meet.test/j"_s, u"Open https://a.test"_s }));
    QByteArray twelve = R"({"label":"x","url":"https://a.test","links":[)";
    // The comma goes before every entry but the first, which keeps the array valid JSON. One arg()
    // call fills both %1 places, so label and host carry the same number.
    for (int i = 0; i < 12; ++i)
        twelve += (i ? "," : "")
            + QStringLiteral(R"({"label":"L%1","url":"https://l%1.test"})").arg(i).toUtf8();
    twelve += "]}";
    const QList<DoneLink> links = doneLinks(info(twelve.constData()), note);
    // Twelve links are cut to the first ten, and the url gets no "Open" link beside them. The size
    // is asserted because first() and last() need a list that is not empty.
    ASSERT_EQ(links.size(), 10);
    EXPECT_EQ(links.first().title, u"L0"_s);
    EXPECT_EQ(links.last().title, u"L9"_s);
    // Filled in by hand, so the bad addresses reach doneLinks whatever the reader would do with
    // them. A blank in the host makes a QUrl invalid, so the url and B drop out and only A
    // remains.
    PlanDoneInfo odd;
    odd.label = u"x"_s;
    odd.url = u"https://a b"_s;
    odd.links = { { u"A"_s, u"https://a.test"_s }, { u"B"_s, u"http://b c"_s } };
    EXPECT_EQ(titles(doneLinks(odd, note)), QStringList { u"A https://a.test"_s });
    EXPECT_TRUE(doneLinks(info(R"({"label":"x"})"), note).isEmpty());
}

TEST(PlanResultTextsTest, MailLinksEncodeEveryField)
{
    // A blank becomes %20, not "+", and é becomes the two bytes of its UTF-8 form. Of the signs
    // tried, "*", "-", "." and "_" stay as they are, while "~" is encoded.
    EXPECT_EQ(mailQueryEncode(u"a b~c\nd*-._é"_s), u"a%20b%7Ec%0Ad*-._%C3%A9"_s);
    // An empty subject is left out of the link, whereas an empty body, as in the next case, still
    // writes "body=".
    EXPECT_EQ(mailtoURL({ u"a@b.c"_s, u"d@e.f"_s }, QString(), u"Hi there"_s),
              u"mailto:a@b.c,d@e.f?body=Hi%20there"_s);
    EXPECT_EQ(mailtoURL({}, u"Re: plan"_s, QString()), u"mailto:?subject=Re%3A%20plan&body="_s);

    // A recipient can add neither headers nor recipients.
    EXPECT_EQ(mailtoURL({ u"a@b.c?bcc=spy@x.y&body=pwn"_s, u"c@d.e,f@g.h#x%"_s }, u"S"_s, u"B"_s),
              u"mailto:a@b.c%3Fbcc%3Dspy@x.y%26body%3Dpwn,c@d.e%2Cf@g.h%23x%25?subject=S&body=B"_s);
    // Parsed back as a URL, the escaped "?" stays inside the address, so no cc field appears in
    // the query.
    const QUrl url(mailtoURL({ u"a@b.c?cc=spy@x.y"_s }, u"S"_s, u"B"_s));
    EXPECT_FALSE(url.query().contains(u"cc="_s));

    // The body is 1800 + 200 = 2000 characters long. The b's mark the part beyond 1800 that must
    // be cut off.
    const QString body = QString(1800, u'a') + QString(200, u'b');
    EXPECT_EQ(mailtoURL({}, QString(), body), u"mailto:?body="_s + QString(1800, u'a'));
}

TEST(PlanResultTextsTest, EmailAddressesInAField)
{
    // Blanks, tabs, commas, semicolons and angle brackets all end an address. Results are in lower
    // case, and a repeated address is kept once, at its first place.
    EXPECT_EQ(emailAddresses(u"Ann Lee <Ann@Example.com>; bo@x.io,bo@x.io\tnot-an-address"_s),
              (QStringList { u"ann@example.com"_s, u"bo@x.io"_s }));
    // "x@y" is dropped because its domain has no dot, and the quoted form yields nothing either.
    // Line breaks separate addresses too.
    EXPECT_EQ(emailAddresses(u"a@b.c.d x@y z@w.v\r\n\"q\"@r.s"_s),
              (QStringList { u"a@b.c.d"_s, u"z@w.v"_s }));
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(u"p%1@x.y"_s.arg(i));
    // Only the first ten addresses are kept, in the order of the field.
    EXPECT_EQ(emailAddresses(twelve.join(u", "_s)), twelve.mid(0, 10));
    EXPECT_TRUE(emailAddresses(QString()).isEmpty());
}
