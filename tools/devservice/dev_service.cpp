/*
 * Answers the client's API from memory: a request enters through handle, which logs its answer,
 * and route, which lets the sign-in and provider pages through and asks a bearer session of
 * everything else. Accounts, sessions, notes, recordings and tombstones are maps in the service
 * object, seeded from a fixture by the constructor. A note write takes the next value of the
 * shared m_sequence and a deletion leaves a tombstone with one, and the change feed is read from
 * those numbers. Uploads and new summaries are answered later by a timer, which must look the note
 * up again because it may have changed or gone.
 */
#include "dev_service.h"

#include "dev_act_thread_seed.h"
#include "dev_agent.h"
#include "dev_ask.h"
#include "dev_dictation.h"

#include "multipart_form.h"
#include "synthetic_recording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vesko::devservice {

namespace {

// Counts wrong guesses: the fifth one discards the code.
constexpr int codeAttempts = 5;
constexpr int codeLifetimeSeconds = 10 * 60;
constexpr int defaultPageSize = 200;
// The error text in changes spells this number out, so the two have to be altered together.
constexpr int largestPageSize = 1000;
// Measured with QString::size, so in UTF-16 units rather than bytes.
constexpr qsizetype longestId = 200;

// Uploads that name no template get this one, and finishProcessing then takes the canned summary
// instead of building one from an outline.
const QString defaultTemplateId = QStringLiteral("default-summary");

// New accounts start with these values as they are. The constructor lays the fixture's settings
// over them for the seeded user, so a fixture has to name only what differs.
QJsonObject defaultSettings()
{
    return {
        { QStringLiteral("displayLanguage"), QStringLiteral("default") },
        { QStringLiteral("autoSummarise"), true },
        { QStringLiteral("summarizationLanguage"), QStringLiteral("auto") },
        { QStringLiteral("summarizationModel"), QStringLiteral("google/gemini-2.5-flash") },
        { QStringLiteral("themePreference"), QStringLiteral("auto") },
        { QStringLiteral("autoActionItems"), true },
        { QStringLiteral("voiceProfileEnrolled"), false },
        { QStringLiteral("voiceIsolationLevel"), QStringLiteral("aggressive") },
        { QStringLiteral("echoCancellation"), true },
        { QStringLiteral("notifyShareInvites"), true },
        { QStringLiteral("notifyTranscriptionReady"), true },
    };
}

// The settings a client may change one at a time, with the JSON type each one holds.
// "voiceProfileEnrolled" is deliberately absent: only enrolment changes it.
const QHash<QString, QJsonValue::Type> &changeableSettings()
{
    // A setting added to defaultSettings stays closed to patchSettings until it is listed here as
    // well. The type has to match that of the default, since a value of another JSON type is
    // refused.
    static const QHash<QString, QJsonValue::Type> settings {
        { QStringLiteral("displayLanguage"), QJsonValue::String },
        { QStringLiteral("autoSummarise"), QJsonValue::Bool },
        { QStringLiteral("summarizationLanguage"), QJsonValue::String },
        { QStringLiteral("summarizationModel"), QJsonValue::String },
        { QStringLiteral("themePreference"), QJsonValue::String },
        { QStringLiteral("autoActionItems"), QJsonValue::Bool },
        { QStringLiteral("voiceIsolationLevel"), QJsonValue::String },
        { QStringLiteral("echoCancellation"), QJsonValue::Bool },
        { QStringLiteral("notifyShareInvites"), QJsonValue::Bool },
        { QStringLiteral("notifyTranscriptionReady"), QJsonValue::Bool },
    };
    return settings;
}

// UTC with milliseconds. The texts made here share one form and width, so they sort by time even
// when compared as plain strings.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Unreadable text gives an invalid QDateTime rather than an error, so code that takes a time from
// a client has to test isValid() before it keeps the text.
QDateTime parseTime(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// The flag is set last, so a member called "success" passed in by a caller is overwritten.
HttpResponse ok(QJsonObject members = {})
{
    members.insert(QStringLiteral("success"), true);
    return HttpResponse::json(200, members);
}

// The message is for people and the code is what a client can branch on. The version conflict in
// saveNote builds the same shape by hand because it also carries the kept note.
HttpResponse failure(int status, const QString &message, const QString &code)
{
    return HttpResponse::json(status,
                              { { QStringLiteral("success"), false },
                                { QStringLiteral("error"), message },
                                { QStringLiteral("code"), code } });
}

HttpResponse notFound(const QString &message = QStringLiteral("Not found."))
{
    return failure(404, message, QStringLiteral("not_found"));
}

// HTTP wants a 405 to name the permitted methods in Allow, so each caller passes the list that
// matches its own branches, such as "GET, POST".
HttpResponse methodNotAllowed(const QByteArray &allowed)
{
    HttpResponse response = failure(405, QStringLiteral("This method is not allowed here."),
                                    QStringLiteral("method_not_allowed"));
    response.setHeader("Allow", allowed);
    return response;
}

HttpResponse invalidJson()
{
    return failure(400, QStringLiteral("The request body is not a JSON object."),
                   QStringLiteral("invalid_json"));
}

// Gives nothing for malformed JSON, an empty body and valid JSON of another kind, such as an
// array. An empty object passes, so each caller still has to check the members it needs.
std::optional<QJsonObject> jsonBody(const HttpRequest &request)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Ids come from clients and end up in URLs and logs: printable, and of a sane length.
bool isUsableId(const QString &id)
{
    if (id.isEmpty() || id.size() > longestId)
        return false;
    // The control category covers line breaks and tabs, which would split a log line, and the
    // format category covers invisible marks such as a zero-width joiner, which would make two
    // different ids look the same. Ordinary spaces pass.
    return std::none_of(id.cbegin(), id.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

// The same rules the sign-in screen applies before it asks for a code.
bool isValidEmailAddress(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty() || address.size() > 320)
        return false;
    if (std::any_of(address.cbegin(), address.cend(), [](QChar c) { return c.isSpace(); }))
        return false;
    const QStringList pieces = address.split(QLatin1Char('@'));
    if (pieces.size() != 2 || pieces[0].isEmpty())
        return false;
    const QString &domain = pieces[1];
    return domain.contains(QLatin1Char('.')) && !domain.startsWith(QLatin1Char('.'))
        && !domain.endsWith(QLatin1Char('.'));
}

// The 32 random bytes become 43 characters of base64url. That alphabet, with the padding left out,
// needs no quoting in a cookie or an Authorization header.
QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The range is counted in 32-bit words, not bytes: 32 / 4 = 8. The array starts uninitialised,
    // so its size has to stay a multiple of 4 or the last bytes would not be filled.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          bytes.size() / int(sizeof(quint32)));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomCode()
{
    // Draws from 0 to 999999 and pads to six digits, so 42 becomes "000042". verifyCode compares
    // codes as text, which makes the leading zeros count.
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10,
                                    QLatin1Char('0'));
}

// Uses the general generator, not the system one behind tokens and codes. That fits what it is
// used for here, the cursor epoch and the tail of generated note ids, neither of which is a
// secret.
QString randomAlphanumeric(int length)
{
    static const QString alphabet
        = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    return text;
}

// Upper case without braces. Summary ids are later compared as exact text in regenerate, so the
// form given out has to be the form that is kept.
QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Ids come from clients, so the id is percent-encoded to remain one path segment: "a/b" gives
// /api/notes/a%2Fb/audio.
QString audioPath(const QString &noteId)
{
    return QStringLiteral("/api/notes/") + QString::fromLatin1(QUrl::toPercentEncoding(noteId))
        + QStringLiteral("/audio");
}

// 48 bars between 0.2 and 0.9 that follow the loudness of the uploaded bytes, so that different
// uploads look different.
QJsonArray waveformOf(const QByteArray &data)
{
    constexpr int bars = 48;
    QJsonArray waveform;
    // The division drops the remainder: 1000 bytes give steps of 20, so the bars cover the first
    // 960 bytes. Below 48 bytes the step is held at 1 and the bars past the end get an empty
    // window.
    const qsizetype step = std::max<qsizetype>(1, data.size() / bars);
    for (int bar = 0; bar < bars; ++bar) {
        const qsizetype from = std::min<qsizetype>(data.size(), bar * step);
        const qsizetype to = std::min<qsizetype>(data.size(), from + step);
        double spread = 0;
        // Every byte is taken as an unsigned sample with silence at 128, whatever the upload's
        // format. Nothing is decoded, so the same bytes give the same bars.
        for (qsizetype i = from; i < to; ++i)
            spread += std::abs(int(quint8(data[i])) - 128);
        // An empty window counts as silence, which also avoids a division by zero.
        const double mean = to > from ? spread / double(to - from) / 128.0 : 0.0;
        // Maps a mean of 0 to 1 onto 0.2 to 0.9 and rounds to two decimals: 0.5 gives 0.2 + 0.35 =
        // 0.55. Even silence keeps a visible bar of 0.2.
        waveform.append(std::round((0.2 + 0.7 * std::clamp(mean, 0.0, 1.0)) * 100.0) / 100.0);
    }
    return waveform;
}

// Looks for substrings, so a type with parameters such as "audio/ogg; codecs=opus" is still
// recognised. Whatever matches nothing becomes "m4a", including the application/octet-stream that
// processRecording fills in for an upload without a type.
QByteArray fileExtensionFor(const QByteArray &contentType)
{
    const QByteArray type = contentType.toLower();
    if (type.contains("wav"))
        return "wav";
    if (type.contains("mpeg") || type.contains("mp3"))
        return "mp3";
    if (type.contains("ogg"))
        return "ogg";
    if (type.contains("webm"))
        return "webm";
    if (type.contains("flac"))
        return "flac";
    return "m4a";
}

// A file name that can sit inside a quoted header parameter.
QByteArray headerSafeFileName(const QString &title, const QByteArray &extension)
{
    QString name;
    for (const QChar c : title) {
        // A quote or backslash could end the quoted parameter early, and a control character could
        // break the header line. Dropping everything above 0x7E leaves only characters that
        // toLatin1 can write. "Q3/Plan" becomes "Q3Plan".
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('/')
            || c.category() == QChar::Other_Control || c.unicode() > 0x7E)
            continue;
        name += c;
    }
    name = name.simplified();
    // A title written wholly in, say, Cyrillic loses all its characters above and would otherwise
    // leave just an extension.
    if (name.isEmpty())
        name = QStringLiteral("Recording");
    return name.toLatin1() + '.' + extension;
}

// Both ends are inclusive, as in HTTP, so the length is last - first + 1.
struct ByteRange
{
    qint64 first = 0;
    qint64 last = 0;
};

// Parses a single "bytes=" range against a body of `size` bytes. Nothing for a range that cannot
// be satisfied; a multi-range request is answered with its first range.
std::optional<ByteRange> parseRange(const QByteArray &header, qint64 size)
{
    // An empty body has no byte to serve, so no range on it can be met. A unit other than bytes is
    // refused the same way, and bodyResponse turns both into a 416.
    if (!header.startsWith("bytes=") || size <= 0)
        return std::nullopt;
    const QByteArray spec = header.mid(6).split(',').first().trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool firstOk = true;
    bool lastOk = true;
    const QByteArray firstText = spec.left(dash).trimmed();
    const QByteArray lastText = spec.mid(dash + 1).trimmed();
    if (firstText.isEmpty()) {
        // Without a first position the number counts from the end: "bytes=-500" of 2000 bytes
        // gives 1500 to 1999. A suffix longer than the body gives all of it. A lone dash fails
        // here, because empty text is not a number.
        const qint64 suffix = lastText.toLongLong(&lastOk);
        if (!lastOk || suffix <= 0)
            return std::nullopt;
        return ByteRange { std::max<qint64>(0, size - suffix), size - 1 };
    }
    const qint64 first = firstText.toLongLong(&firstOk);
    // An open end runs to the last byte: "bytes=100-" of 2000 gives 100 to 1999.
    qint64 last = lastText.isEmpty() ? size - 1 : lastText.toLongLong(&lastOk);
    // A start past the end is refused, but an end past it is only cut back: of 2000 bytes,
    // "bytes=1900-5000" gives 1900 to 1999 and "bytes=2000-" gives nothing.
    if (!firstOk || !lastOk || first < 0 || first >= size || last < first)
        return std::nullopt;
    return ByteRange { first, std::min(last, size - 1) };
}

// Describes a body without reading it: the reader is called later with an offset into the full
// body and a count. Without a Range header the whole body goes out with the response's initial
// status; with one that can be met the answer is a 206 for that part.
HttpResponse bodyResponse(const HttpRequest &request, qint64 size, const QByteArray &contentType,
                          std::function<QByteArray(qint64, qint64)> reader)
{
    HttpResponse response;
    response.setHeader("Content-Type", contentType);
    response.setHeader("Accept-Ranges", "bytes");
    qint64 first = 0;
    qint64 length = size;
    const QByteArray rangeHeader = request.header("range");
    if (!rangeHeader.isEmpty()) {
        const auto range = parseRange(rangeHeader, size);
        if (!range) {
            HttpResponse refused = failure(416, QStringLiteral("That range is not in the file."),
                                           QStringLiteral("invalid_range"));
            // A 416 reports the real size this way, so the client can ask again with a range that
            // fits.
            refused.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
            return refused;
        }
        response.status = 206;
        first = range->first;
        length = range->last - range->first + 1;
        response.setHeader("Content-Range",
                           "bytes " + QByteArray::number(range->first) + '-'
                               + QByteArray::number(range->last) + '/' + QByteArray::number(size));
    }
    response.bodyLength = length;
    // Offsets given to bodySource count from the start of the answer, so the range start is added:
    // for bytes 100 to 199, offset 0 reads byte 100. The closure outlives this call, so the reader
    // has to own or share whatever it reads from.
    response.bodySource = [reader = std::move(reader), first](qint64 offset, qint64 count) {
        return reader(first + offset, count);
    };
    return response;
}

// Matches parts of words in either case, so "follow" also finds "Follow-ups" and "participant"
// finds "Participants".
bool mentionsAny(const QString &text, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char *word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    });
}

} // namespace

// The helper objects reach accounts and notes through callbacks into this object. The service
// address is passed as a function because the port has to be read when a link is made, after
// listen has bound it.
DevService::DevService(SeedFixture fixture, Options options, QObject *parent)
    : QObject(parent)
    , m_server(new HttpServer(
          [this](const HttpRequest &request, HttpResponder respond) { handle(request, respond); },
          this))
    , m_integrations(
          [this] { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->port())); })
    , m_sharing(
          [this] { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->port())); },
          [this](const QString &userId, const QString &noteId) -> std::optional<QJsonObject> {
              // A missing note and one held for another user both give nothing, so sharing cannot
              // tell them apart.
              const auto it = m_notes.constFind(noteId);
              if (it == m_notes.cend() || it->userId != userId)
                  return std::nullopt;
              return it->json;
          },
          [this](const QString &noteId, QJsonObject note) {
              // Writes from sharing do not pass through storeNote, so they have to raise the
              // version and the sequence themselves. Without the first a stale save would not be
              // noticed, and without the second the change feed would not report the edit. A note
              // deleted meanwhile is not brought back.
              const auto it = m_notes.find(noteId);
              if (it == m_notes.end())
                  return;
              note.insert(QStringLiteral("version"),
                          it->json.value(QStringLiteral("version")).toInteger() + 1);
              note.insert(QStringLiteral("updatedAt"), nowText());
              it->json = note;
              it->sequence = ++m_sequence;
          })
    , m_userProfile({ .emailOf = [this](const QString &userId) -> std::optional<QString> {
                         const auto account = m_accounts.constFind(userId);
                         if (account == m_accounts.cend())
                             return std::nullopt;
                         return account->user.value(QStringLiteral("email")).toString();
                     },
                      .enrolmentChanged =
                          [this](const QString &userId, bool enrolled) {
                              // The test is needed because operator[] would create an empty
                              // account for a user who has been removed.
                              if (m_accounts.contains(userId))
                                  m_accounts[userId].settings.insert(
                                      QStringLiteral("voiceProfileEnrolled"), enrolled);
                          },
                      .removeAccount = [this](const QString &userId) { removeAccount(userId); } })
    , m_dictation(new DevDictation(options.dictationProvider, this))
    , m_ask(new DevAsk(
          [this](const QString &userId) {
              QList<QJsonObject> notes;
              for (const StoredNote &stored : std::as_const(m_notes)) {
                  if (stored.userId == userId)
                      notes.append(stored.json);
              }
              // Newest first. The times are compared as text, which gives the right order for
              // times written in the same ISO form and zone.
              std::sort(notes.begin(), notes.end(), [](const QJsonObject &a, const QJsonObject &b) {
                  return a.value(QStringLiteral("createdAt")).toString()
                      > b.value(QStringLiteral("createdAt")).toString();
              });
              return notes;
          },
          { .seedChats = options.seedAskChats }, this))
    , m_agent(new DevAgent(options.agentDelayMs, this))
    , m_options(options)
    , m_fixture(std::move(fixture))
    , m_epoch(randomAlphanumeric(8))
{
    QJsonObject connections = options.connectorsSeed;
    if (options.actTools) {
        // The Act tools join whatever tools the connections seed has.
        QFile tools(QStringLiteral(":/devservice/act_tools.json"));
        // If the resource cannot be opened, the connections seed is used as it came.
        if (tools.open(QIODevice::ReadOnly)) {
            QJsonArray seeded = connections.value(u"tools").toArray();
            // Reads at most 64 KiB. A longer resource would be cut off, fail to parse and add no
            // tools.
            const QJsonArray added
                = QJsonDocument::fromJson(tools.read(64 * 1024)).object().value(u"tools").toArray();
            for (const QJsonValue &tool : added)
                seeded.append(tool);
            connections.insert(QStringLiteral("tools"), seeded);
        }
    }
    m_integrations.setSeed(connections);
    // Only registers the seeder. The thread is made when the agent calls it, and its clock time is
    // taken at that moment rather than at start-up.
    if (options.seedActThread)
        m_agent->setSeeder([](DevAgent &agent, const QString &userId) {
            seedActThread(agent, userId, QDateTime::currentDateTime());
        });
    // The fixture parameter has been moved into m_fixture by now, so everything from here on has
    // to read the member.
    m_templateExtras.extend(m_fixture.templateIndex);
    const QString userId = m_fixture.user.value(QStringLiteral("id")).toString();
    // The address is the key for sign-in and is lowered because sendCode and verifyCode lower what
    // the user typed. A key with capitals would not be found, and signing in would start a second,
    // empty account.
    const QString email = m_fixture.user.value(QStringLiteral("email")).toString().toLower();
    QJsonObject settings = defaultSettings();
    // Fixture values win over the defaults, and a setting the fixture leaves out keeps its
    // default.
    for (auto it = m_fixture.settings.constBegin(); it != m_fixture.settings.constEnd(); ++it)
        settings.insert(it.key(), it.value());
    m_accounts.insert(userId, { m_fixture.user, settings });
    m_accountIdsByEmail.insert(email, userId);

    // Oldest first, so that the change feed hands the seed out in the order it was made.
    QList<QJsonObject> notes = m_fixture.notes;
    // A stable sort, so notes with the same creation time stay in the order of the fixture.
    std::stable_sort(notes.begin(), notes.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return parseTime(a.value(QStringLiteral("createdAt")).toString())
            < parseTime(b.value(QStringLiteral("createdAt")).toString());
    });
    for (QJsonObject note : std::as_const(notes)) {
        const QString id = note.value(QStringLiteral("id")).toString();
        // A seed may stand for a note another user shared with the account.
        if (!note.value(QStringLiteral("userId")).isString())
            note.insert(QStringLiteral("userId"), userId);
        if (!note.value(QStringLiteral("userEmail")).isString())
            note.insert(QStringLiteral("userEmail"), m_fixture.user.value(QStringLiteral("email")));
        // The version is what a client has to send back as baseVersion to save over the note, so a
        // seed without one starts at 1.
        if (!note.value(QStringLiteral("version")).isDouble())
            note.insert(QStringLiteral("version"), 1);
        if (!note.value(QStringLiteral("updatedAt")).isString())
            note.insert(QStringLiteral("updatedAt"), note.value(QStringLiteral("createdAt")));
        // A seeded note with a length but no address gets the usual audio path. There is no upload
        // behind it, so noteAudio makes up a recording from the transcript.
        if (!note.contains(QStringLiteral("audioUrl"))
            && note.value(QStringLiteral("durationSeconds")).toDouble() > 0)
            note.insert(QStringLiteral("audioUrl"), audioPath(id));
        // The seeded account is the owner in the map even where the JSON names another user.
        // Access checks use the map's owner, while the JSON is what the client gets to see.
        m_notes.insert(id, { note, userId, ++m_sequence });
    }
}

bool DevService::listen(quint16 port)
{
    return m_server->listen(port);
}

quint16 DevService::port() const
{
    return m_server->port();
}

QString DevService::errorString() const
{
    return m_server->errorString();
}

void DevService::handle(const HttpRequest &request, const HttpResponder &respond)
{
    // One line per request on stderr: method, path and status. Bodies, queries, tokens and
    // cookies stay out of it.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    const QByteArray line = request.method + ' ' + request.path().toUtf8();
    // Wraps the responder so that the line is written when the answer is given, which for uploads
    // and summaries is after handle has returned. It therefore holds its own copies of the
    // responder, the line and the timer, and the time printed includes the processing delay.
    HttpResponder logged = [respond, line, timer](HttpResponse response) {
        std::fprintf(stderr, "%s -> %d (%lld ms)\n", line.constData(), response.status,
                     static_cast<long long>(timer->elapsed()));
        std::fflush(stderr);
        respond(std::move(response));
    };
    route(request, logged);
}

void DevService::route(const HttpRequest &request, const HttpResponder &respond)
{
    // These are references into the request, good for the length of this call. A handler that
    // answers later has to copy what it needs.
    const QStringList &s = request.segments;
    const QByteArray &method = request.method;
    // The providers' sign-in pages, which the browser opens without the session.
    if (!s.isEmpty() && s[0] == QLatin1String("integrations")) {
        m_integrations.page(request, respond);
        return;
    }
    if (s.size() < 2 || s[0] != QLatin1String("api")) {
        respond(notFound());
        return;
    }

    if (s[1] == QLatin1String("auth")) {
        // Joins the remaining segments so that "email/send-otp" can be compared in one go. A bare
        // /api/auth leaves an empty rest and ends in the 404.
        const QString rest = s.mid(2).join(QLatin1Char('/'));
        // These paths are handled before the session check because they are the ones that create a
        // session.
        if (rest == QLatin1String("email/send-otp") || rest == QLatin1String("email/verify-otp")
            || rest == QLatin1String("google")) {
            if (method != "POST") {
                respond(methodNotAllowed("POST"));
            } else if (rest == QLatin1String("email/send-otp")) {
                sendCode(request, respond);
            } else if (rest == QLatin1String("email/verify-otp")) {
                verifyCode(request, respond);
            } else {
                respond(failure(400,
                                QStringLiteral("Google sign-in is not available on the "
                                               "development service. Sign in with an e-mail code."),
                                QStringLiteral("google_unavailable")));
            }
        } else if (rest == QLatin1String("me")) {
            if (method != "GET")
                respond(methodNotAllowed("GET"));
            else
                currentUser(request, respond);
        } else {
            respond(notFound());
        }
        return;
    }

    // The cookie is not accepted from here on. Because this comes before the path is looked at, an
    // unknown /api path answers 401 to a signed-out caller and 404 only to a signed-in one.
    const std::optional<QString> userId = signedInUser(request, false);
    if (!userId) {
        respond(failure(401, QStringLiteral("Please sign in to continue."),
                        QStringLiteral("unauthorized")));
        return;
    }

    // Returns true once it has taken the request. It has to come before the notes block, which
    // answers whatever is left under /api/notes, if need be with a 404.
    if (m_sharing.handle(request, *userId, respond))
        return;

    if (s[1] == QLatin1String("notes")) {
        // The fixed names "changes" and "process" are tested together with their method before a
        // third segment is read as an id. GET on changes is the feed, while DELETE on changes
        // looks for a note with that id.
        if (s.size() == 2) {
            if (method == "GET")
                listNotes(*userId, respond);
            else if (method == "POST")
                saveNote(request, *userId, respond);
            else
                respond(methodNotAllowed("GET, POST"));
        } else if (s.size() == 3 && s[2] == QLatin1String("changes") && method == "GET") {
            changes(request, *userId, respond);
        } else if (s.size() == 3 && s[2] == QLatin1String("process") && method == "POST") {
            processRecording(request, *userId, respond);
        } else if (s.size() == 3) {
            if (method == "GET")
                getNote(*userId, s[2], respond);
            else if (method == "DELETE")
                deleteNote(*userId, s[2], respond);
            else
                respond(methodNotAllowed("GET, DELETE"));
        } else if (s.size() == 4 && s[3] == QLatin1String("regenerate")) {
            if (method == "POST")
                regenerate(request, *userId, s[2], respond);
            else
                respond(methodNotAllowed("POST"));
        } else if (s.size() == 4 && s[3] == QLatin1String("chat")) {
            if (method == "POST")
                m_ask->chat(request, *userId, s[2], respond);
            else
                respond(methodNotAllowed("POST"));
        } else if (s.size() == 4 && s[3] == QLatin1String("audio")) {
            if (method == "GET" || method == "HEAD")
                noteAudio(request, *userId, s[2], respond);
            else
                respond(methodNotAllowed("GET, HEAD"));
        } else {
            respond(notFound());
        }
        return;
    }

    if (s[1] == QLatin1String("integrations")) {
        m_integrations.api(request, *userId, respond);
        return;
    }

    if (s[1] == QLatin1String("conversations")) {
        m_ask->conversations(request, *userId, respond);
        return;
    }

    if (s[1] == QLatin1String("agent")) {
        m_agent->api(request, *userId, respond);
        return;
    }

    if (s.size() == 3 && s[1] == QLatin1String("dev") && s[2] == QLatin1String("audio-requests")) {
        respond(m_audioLog.list(*userId, request));
        return;
    }

    // Matched exactly before m_userProfile sees the other paths under /api/user. A path that
    // m_userProfile declines runs on to the final 404.
    if (s.size() == 3 && s[1] == QLatin1String("user") && s[2] == QLatin1String("settings")) {
        if (method == "GET")
            getSettings(*userId, respond);
        else if (method == "PATCH")
            patchSettings(request, *userId, respond);
        else
            respond(methodNotAllowed("GET, PATCH"));
        return;
    }

    if (s[1] == QLatin1String("user") && m_userProfile.route(request, *userId, respond))
        return;

    // A bare path transcribes the posted recording and "stream" asks for a grant. Deeper paths
    // skip this block and reach the final 404.
    if (s[1] == QLatin1String("dictate") && s.size() <= 3) {
        if (method != "POST")
            respond(methodNotAllowed("POST"));
        else if (s.size() == 2)
            respond(m_dictation->transcribe(request));
        else if (s[2] == QLatin1String("stream"))
            respond(m_dictation->grant(request.body));
        else
            respond(notFound());
        return;
    }

    // detailFailure is asked before the fixture, so an id it claims fails even if the fixture has
    // a template for it.
    if (s[1] == QLatin1String("templates") && s.size() <= 3) {
        if (method != "GET")
            respond(methodNotAllowed("GET"));
        else if (s.size() == 2)
            listTemplates(respond);
        else if (auto failed = m_templateExtras.detailFailure(s[2]))
            respond(*failed);
        else
            getTemplate(s[2], respond);
        return;
    }

    respond(notFound());
}

// ---------------------------------------------------------------------------------------------
// Sign-in

void DevService::sendCode(const HttpRequest &request, const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    if (!body) {
        respond(invalidJson());
        return;
    }
    const QString email = body->value(QStringLiteral("email")).toString().trimmed().toLower();
    if (!isValidEmailAddress(email)) {
        respond(failure(400, QStringLiteral("Enter a valid e-mail address."),
                        QStringLiteral("invalid_email")));
        return;
    }
    // A new request replaces the code sent before, as a mailed code would.
    const QString code = randomCode();
    // Replacing the entry also starts the ten minutes and the five attempts afresh.
    m_codes.insert(
        email,
        { code, QDateTime::currentDateTimeUtc().addSecs(codeLifetimeSeconds), codeAttempts });
    // The code goes out through this signal alone; the HTTP answer only says that the request
    // succeeded.
    Q_EMIT codeIssued(email, code);
    respond(ok());
}

void DevService::verifyCode(const HttpRequest &request, const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    if (!body) {
        respond(invalidJson());
        return;
    }
    const QString email = body->value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString code = body->value(QStringLiteral("code")).toString().trimmed();
    auto pending = m_codes.find(email);
    // A code that was never requested and one that ran out get the same answer. The expired entry
    // is dropped at once, but only after the test against end(), since erasing end() is not
    // allowed.
    if (pending == m_codes.end() || pending->expires < QDateTime::currentDateTimeUtc()) {
        if (pending != m_codes.end())
            m_codes.erase(pending);
        respond(failure(400, QStringLiteral("That code has expired. Request a new one."),
                        QStringLiteral("code_expired")));
        return;
    }
    if (pending->code != code) {
        // A handful of guesses per code; after that only a new code helps.
        if (--pending->attemptsLeft <= 0) {
            // With five attempts the counter reads 4, 3, 2, 1 after the first four wrong guesses
            // and reaches 0 on the fifth, which lands here. The answer is code_expired rather than
            // invalid_code, because retyping can no longer help.
            m_codes.erase(pending);
            respond(failure(400, QStringLiteral("Too many attempts. Request a new code."),
                            QStringLiteral("code_expired")));
        } else {
            respond(failure(400, QStringLiteral("That code isn’t right. Check it and try again."),
                            QStringLiteral("invalid_code")));
        }
        return;
    }
    // A code works once: it is gone before the session is made, so repeating the same request gets
    // code_expired. The iterator must not be used after this.
    m_codes.erase(pending);

    const QString userId = accountForEmail(email);
    const QString token = randomToken();
    m_sessions.insert(token, userId);
    HttpResponse response = ok({ { QStringLiteral("user"), m_accounts.value(userId).user },
                                 { QStringLiteral("token"), token } });
    // The token goes out twice: in the body for clients that send it as a bearer token, and in a
    // cookie that only currentUser accepts. HttpOnly keeps page scripts from reading it.
    response.headers.append(
        { "Set-Cookie", "vesko_session=" + token.toLatin1() + "; Path=/; HttpOnly; SameSite=Lax" });
    respond(response);
}

void DevService::currentUser(const HttpRequest &request, const HttpResponder &respond)
{
    // Passing true lets the cookie stand in for the bearer token, which route does not allow for
    // the paths behind its own session check.
    const std::optional<QString> userId = signedInUser(request, true);
    if (!userId) {
        respond(failure(401, QStringLiteral("Please sign in to continue."),
                        QStringLiteral("unauthorized")));
        return;
    }
    respond(ok({ { QStringLiteral("user"), m_accounts.value(*userId).user } }));
}

std::optional<QString> DevService::signedInUser(const HttpRequest &request, bool acceptCookie) const
{
    const QByteArray authorization = request.header("authorization");
    // A header that is present decides alone: a wrong scheme or an unknown token is refused
    // without falling back to the cookie.
    if (!authorization.isEmpty()) {
        // The scheme is compared in lower case, but the token is cut from the untouched header,
        // since tokens are case-sensitive. "Bearer " has 7 characters, hence the offset below.
        if (!authorization.toLower().startsWith("bearer "))
            return std::nullopt;
        const QString token = QString::fromLatin1(authorization.mid(7).trimmed());
        const auto session = m_sessions.constFind(token);
        if (session == m_sessions.cend())
            return std::nullopt;
        return session.value();
    }
    // The cookie is honoured only where the sign-in client relies on it; every other endpoint
    // wants the bearer token, so a page in a browser cannot act for the user.
    if (!acceptCookie)
        return std::nullopt;
    const QString token = QString::fromLatin1(request.cookie("vesko_session"));
    const auto session = m_sessions.constFind(token);
    // An empty value is not accepted as a session, whatever the map holds.
    if (token.isEmpty() || session == m_sessions.cend())
        return std::nullopt;
    return session.value();
}

QString DevService::accountForEmail(const QString &email)
{
    // Looks for the text exactly as given, so the caller has to pass the lower-cased address.
    const auto existing = m_accountIdsByEmail.constFind(email);
    if (existing != m_accountIdsByEmail.cend())
        return existing.value();
    // Any address can sign in; a new one starts an empty account, as a first sign-in does.
    const QString userId
        = QStringLiteral("user-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = nowText();
    QString displayName = email.section(QLatin1Char('@'), 0, 0);
    if (!displayName.isEmpty())
        displayName[0] = displayName[0].toUpper();
    const QJsonObject user { { QStringLiteral("id"), userId },
                             { QStringLiteral("email"), email },
                             { QStringLiteral("displayName"), displayName },
                             { QStringLiteral("createdAt"), now },
                             { QStringLiteral("updatedAt"), now } };
    // The two maps belong together: one finds the id by address and the other the account by id.
    // An entry in only one of them would leave an address that leads to no account, or an account
    // nobody can sign in to.
    m_accounts.insert(userId, { user, defaultSettings() });
    m_accountIdsByEmail.insert(email, userId);
    return userId;
}

void DevService::removeAccount(const QString &userId)
{
    // The address has to be read before the account is removed, because it is the key for the
    // other map.
    const QString email = m_accounts.value(userId).user.value(QStringLiteral("email")).toString();
    m_accountIdsByEmail.remove(email.toLower());
    m_accounts.remove(userId);
    // Ends all of the user's sessions, so a token held on another device stops working with the
    // next request. erase returns the following element, because the old iterator cannot be
    // advanced after it.
    for (auto session = m_sessions.begin(); session != m_sessions.end();)
        session = session.value() == userId ? m_sessions.erase(session) : std::next(session);
    // Recordings are keyed by note id, so each is removed while its key is still at hand. No
    // tombstones are written, as the user whose feed would carry them is gone.
    for (auto note = m_notes.begin(); note != m_notes.end();) {
        if (note->userId != userId) {
            ++note;
            continue;
        }
        m_audio.remove(note.key());
        note = m_notes.erase(note);
    }
    // Tombstones already written for the user go too, leaving nothing under the old id for the
    // change feed to find.
    for (auto tombstone = m_tombstones.begin(); tombstone != m_tombstones.end();)
        tombstone
            = tombstone->userId == userId ? m_tombstones.erase(tombstone) : std::next(tombstone);
}

// ---------------------------------------------------------------------------------------------
// Notes

const DevService::StoredNote *DevService::ownedNote(const QString &userId,
                                                    const QString &noteId) const
{
    // Null stands for both a missing note and someone else's, so callers answer 404 for either and
    // do not reveal that an id is taken. The pointer leads into m_notes: use it before the map
    // changes, and copy what is needed later.
    const auto it = m_notes.constFind(noteId);
    if (it == m_notes.cend() || it->userId != userId)
        return nullptr;
    return &it.value();
}

QJsonObject DevService::storeNote(const QString &userId, QJsonObject note)
{
    const QString id = note.value(QStringLiteral("id")).toString();
    const auto previous = m_notes.constFind(id);
    // The version is counted from the kept copy, not from the note passed in, so a caller cannot
    // set it: a new id gets 1, and a note kept at 4 gets 5.
    const qint64 version = previous == m_notes.cend()
        ? 1
        : qint64(previous->json.value(QStringLiteral("version")).toDouble()) + 1;
    note.insert(QStringLiteral("version"), version);
    note.insert(QStringLiteral("updatedAt"), nowText());
    note.insert(QStringLiteral("userId"), userId);
    note.insert(QStringLiteral("userEmail"),
                m_accounts.value(userId).user.value(QStringLiteral("email")));
    // The new sequence number moves the note to the end of the change feed, even if clients have
    // already had an earlier state of it.
    m_notes.insert(id, { note, userId, ++m_sequence });
    // An id that is saved again is no longer deleted. With its tombstone left in place, the feed
    // could report the id as a note and as a deletion at once.
    m_tombstones.remove(id);
    return note;
}

void DevService::listNotes(const QString &userId, const HttpResponder &respond)
{
    QList<QJsonObject> notes;
    for (const StoredNote &stored : std::as_const(m_notes)) {
        if (stored.userId == userId)
            notes.append(stored.json);
    }
    // Newest first. The times are parsed before they are compared, so texts that differ in zone or
    // precision still fall in the right order.
    std::sort(notes.begin(), notes.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return parseTime(a.value(QStringLiteral("createdAt")).toString())
            > parseTime(b.value(QStringLiteral("createdAt")).toString());
    });
    QJsonArray array;
    for (const QJsonObject &note : std::as_const(notes))
        array.append(note);
    respond(ok({ { QStringLiteral("notes"), array } }));
}

// The epoch is drawn at random on each start, so a cursor looks like "Ab3dE6gH.42" and is good
// only for this run.
QString DevService::newCursor(qint64 sequence) const
{
    return m_epoch + QLatin1Char('.') + QString::number(sequence);
}

std::optional<qint64> DevService::sequenceOfCursor(const QString &cursor) const
{
    // A cursor of an earlier run (the state lives in memory) or a made-up one is refused, which
    // makes the client start again from a full snapshot.
    const QStringList parts = cursor.split(QLatin1Char('.'));
    if (parts.size() != 2 || parts[0] != m_epoch)
        return std::nullopt;
    bool ok = false;
    const qint64 sequence = parts[1].toLongLong(&ok);
    // Numbers are handed out up to m_sequence, so a higher one cannot come from this run. Zero is
    // accepted and means from the beginning.
    if (!ok || sequence < 0 || sequence > m_sequence)
        return std::nullopt;
    return sequence;
}

void DevService::changes(const HttpRequest &request, const QString &userId,
                         const HttpResponder &respond)
{
    int limit = defaultPageSize;
    if (request.query.hasQueryItem(QStringLiteral("limit"))) {
        bool ok = false;
        // Text that is not a number sets ok to false. The lower bound of 1 also matters below,
        // where a cut page must keep at least one entry to take its cursor from.
        limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1 || limit > largestPageSize) {
            respond(failure(400, QStringLiteral("\"limit\" must be a whole number from 1 to 1000."),
                            QStringLiteral("invalid_limit")));
            return;
        }
    }
    const bool hasCursor = request.query.hasQueryItem(QStringLiteral("cursor"));
    // Sequence numbers start at 1, so a start of 0 lets every note of the user through.
    qint64 from = 0;
    if (hasCursor) {
        const auto sequence = sequenceOfCursor(
            request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded));
        if (!sequence) {
            respond(failure(400, QStringLiteral("The change cursor is no longer valid."),
                            QStringLiteral("invalid_cursor")));
            return;
        }
        from = *sequence;
    }

    struct Entry
    {
        qint64 sequence;
        QString id;
        bool deleted;
    };
    std::vector<Entry> entries;
    for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it) {
        // A note holds only its latest number, so five edits since the cursor show up as one entry
        // with the final content.
        if (it->userId == userId && it->sequence > from)
            entries.push_back({ it->sequence, it.key(), false });
    }
    // Without a cursor the page is a full snapshot: deletions before it mean nothing.
    if (hasCursor) {
        // Later pages of a snapshot do carry a cursor, so a note deleted while the client is still
        // paging is reported to it here.
        for (auto it = m_tombstones.cbegin(); it != m_tombstones.cend(); ++it) {
            if (it->userId == userId && it->sequence > from)
                entries.push_back({ it->sequence, it.key(), true });
        }
    }
    // Notes and deletions have to be in one common order before the cut, because the cursor of a
    // cut page promises that everything up to its number has been delivered.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.sequence < b.sequence; });

    // With 250 entries and a limit of 200, the first page holds 200 and takes the number of its
    // last entry as cursor; the next request returns the other 50 with hasMore false.
    const bool hasMore = qsizetype(entries.size()) > limit;
    if (hasMore)
        entries.resize(limit);
    QJsonArray notes;
    QJsonArray deletedIds;
    for (const Entry &entry : entries) {
        if (entry.deleted)
            deletedIds.append(entry.id);
        else
            notes.append(m_notes.value(entry.id).json);
    }
    // The last page moves the cursor to the newest number of all. That can lie beyond its last
    // entry, because other users' changes draw on the same counter, and it also gives a valid
    // cursor when there was nothing to report.
    const qint64 next = hasMore ? entries.back().sequence : m_sequence;
    respond(ok({ { QStringLiteral("notes"), notes },
                 { QStringLiteral("deletedIds"), deletedIds },
                 { QStringLiteral("cursor"), newCursor(next) },
                 { QStringLiteral("hasMore"), hasMore } }));
}

void DevService::getNote(const QString &userId, const QString &noteId, const HttpResponder &respond)
{
    const StoredNote *stored = ownedNote(userId, noteId);
    if (!stored) {
        respond(notFound(QStringLiteral("Note not found.")));
        return;
    }
    respond(ok({ { QStringLiteral("note"), stored->json } }));
}

void DevService::saveNote(const HttpRequest &request, const QString &userId,
                          const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    if (!body) {
        respond(invalidJson());
        return;
    }
    const QString id = body->value(QStringLiteral("id")).toString();
    if (!isUsableId(id)) {
        respond(failure(400, QStringLiteral("A note needs an \"id\"."),
                        QStringLiteral("invalid_note")));
        return;
    }
    std::optional<qint64> baseVersion;
    const QJsonValue baseValue = body->value(QStringLiteral("baseVersion"));
    if (!baseValue.isUndefined() && !baseValue.isNull()) {
        // Only a whole number from 0 up passes: 1.5 fails the floor test, and text or true fails
        // the type test. A missing or null value has been let through before and means that no
        // version was named.
        const double number = baseValue.toDouble(-1);
        if (!baseValue.isDouble() || number < 0 || number != std::floor(number)) {
            respond(failure(400, QStringLiteral("\"baseVersion\" must be a whole number."),
                            QStringLiteral("invalid_note")));
            return;
        }
        baseVersion = qint64(number);
    }

    // An id that is not kept is created even when the body names a baseVersion, and its version
    // then starts at 1. An id held by another user is answered like a missing one.
    const auto existing = m_notes.constFind(id);
    if (existing != m_notes.cend() && existing->userId != userId) {
        respond(notFound(QStringLiteral("Note not found.")));
        return;
    }
    // A save names the version it changed; one that names none only creates. A client that
    // posts a note it made again (a retry after a lost answer) must not undo what was changed
    // on the note since, so it gets the kept copy back as a conflict, as a stale save does.
    if (existing != m_notes.cend()) {
        const qint64 current = qint64(existing->json.value(QStringLiteral("version")).toDouble());
        // With version 4 kept, a save that names 4 is stored as 5. One that names 3, or names
        // none, gets a 409 with the kept note, so the client can merge and try again.
        if (!baseVersion || *baseVersion != current) {
            QJsonObject conflict { { QStringLiteral("success"), false },
                                   { QStringLiteral("error"),
                                     QStringLiteral("This note was changed on another device.") },
                                   { QStringLiteral("code"), QStringLiteral("version_conflict") },
                                   { QStringLiteral("note"), existing->json } };
            respond(HttpResponse::json(409, conflict));
            return;
        }
    }

    // What the client sends overlays what is kept, so a partial body (a note created in one
    // call) never drops the recording or the transcript held here. The version, the time of
    // change and the owner are the service's own.
    QJsonObject note = existing != m_notes.cend() ? existing->json : QJsonObject();
    // Replaces whole members and does not merge inside them: a body with "tags" swaps the full
    // list, while a member it leaves out stays as kept.
    for (auto it = body->constBegin(); it != body->constEnd(); ++it)
        note.insert(it.key(), it.value());
    // This runs after the overlay, so it also strips the values copied from the kept note.
    // storeNote writes version and updatedAt anew and takes the old version from the map, so
    // nothing is lost.
    for (const char *serverOwned : { "baseVersion", "version", "updatedAt", "processingMode" })
        note.remove(QLatin1String(serverOwned));
    // Lists and the feed's clients need a readable time, so a missing or broken one falls back to
    // the kept value and, for a new note, to now.
    if (!parseTime(note.value(QStringLiteral("createdAt")).toString()).isValid())
        note.insert(QStringLiteral("createdAt"),
                    existing != m_notes.cend() ? existing->json.value(QStringLiteral("createdAt"))
                                               : QJsonValue(nowText()));
    respond(ok({ { QStringLiteral("note"), storeNote(userId, note) } }));
}

void DevService::deleteNote(const QString &userId, const QString &noteId,
                            const HttpResponder &respond)
{
    if (!ownedNote(userId, noteId)) {
        respond(notFound(QStringLiteral("Note not found.")));
        return;
    }
    // The recording goes with the note, so that a later note with the same id does not inherit it.
    // The tombstone takes a new sequence number, which puts the deletion after any cursor handed
    // out so far.
    m_notes.remove(noteId);
    m_audio.remove(noteId);
    m_tombstones.insert(noteId, { userId, ++m_sequence });
    respond(ok());
}

void DevService::processRecording(const HttpRequest &request, const QString &userId,
                                  const HttpResponder &respond)
{
    const auto form = MultipartForm::parse(request.header("content-type"), request.body);
    if (!form) {
        respond(failure(400, QStringLiteral("The upload is not a multipart form."),
                        QStringLiteral("invalid_upload")));
        return;
    }
    const MultipartForm::Part *audio = form->part(QStringLiteral("audio"));
    // The part has to carry a file name: an ordinary form field called "audio" does not count as
    // an upload, and neither does an empty file.
    if (!audio || !audio->fileName || audio->data.isEmpty()) {
        respond(failure(400, QStringLiteral("No audio was uploaded."),
                        QStringLiteral("missing_audio")));
        return;
    }

    // The client names the note it shows meanwhile; the processed note keeps that id unless it
    // cannot be used or belongs to someone else.
    QString noteId = form->field(QStringLiteral("noteId")).value_or(QString());
    const auto existing = m_notes.constFind(noteId);
    // An id that belongs to one of the user's own notes is kept, so uploading again under it
    // starts that note over with new content and a higher version. Otherwise the id is made from
    // the current milliseconds and five random characters.
    if (!isUsableId(noteId) || (existing != m_notes.cend() && existing->userId != userId))
        noteId = QStringLiteral("note-%1-%2")
                     .arg(QDateTime::currentMSecsSinceEpoch())
                     .arg(randomAlphanumeric(5));

    const QString templateId
        = form->field(QStringLiteral("templateId")).value_or(QString()).trimmed();
    bool durationOk = false;
    const double duration
        = form->field(QStringLiteral("duration")).value_or(QString()).toDouble(&durationOk);
    const QString createdAt = form->field(QStringLiteral("createdAt")).value_or(QString());
    // Only the exact text "false" turns the summary off; a missing field or any other text leaves
    // it on.
    const bool summarise = form->field(QStringLiteral("autoSummarise")) != QStringLiteral("false");

    // The full set of members is present from the start with empty values, so a client can show
    // the note while it is processing. A missing, unreadable or negative length becomes 0, which
    // tells finishProcessing to use the canned one.
    QJsonObject note {
        { QStringLiteral("id"), noteId },
        { QStringLiteral("title"), QString() },
        { QStringLiteral("createdAt"), parseTime(createdAt).isValid() ? createdAt : nowText() },
        { QStringLiteral("durationSeconds"),
          durationOk && duration > 0 ? std::round(duration) : 0.0 },
        { QStringLiteral("status"), QStringLiteral("processing") },
        { QStringLiteral("summary"), QString() },
        { QStringLiteral("keyPoints"), QJsonArray() },
        { QStringLiteral("actionItems"), QJsonArray() },
        { QStringLiteral("transcript"), QJsonArray() },
        { QStringLiteral("speakers"), QJsonArray() },
        { QStringLiteral("tags"),
          QJsonArray { QStringLiteral("Audio"), QStringLiteral("Qwen3 ASR") } },
        { QStringLiteral("templateId"), templateId.isEmpty() ? defaultTemplateId : templateId },
        { QStringLiteral("summaries"), QJsonArray() },
        { QStringLiteral("waveform"), waveformOf(audio->data) },
        { QStringLiteral("isFavourite"), false },
        { QStringLiteral("isShared"), false },
        { QStringLiteral("invitedEmails"), QJsonArray() },
        { QStringLiteral("processingProgress"), 0.15 },
        { QStringLiteral("audioUrl"), audioPath(noteId) },
    };
    const QByteArray contentType = audio->contentType.isEmpty()
        ? QByteArray("application/octet-stream")
        : audio->contentType;
    // Kept under the note's id, where noteAudio looks first. A second upload with the same id
    // replaces the recording.
    m_audio.insert(noteId, { audio->data, contentType });
    // The note shows up in the change feed as processing at once, like on the real service; the
    // request itself is answered once processing is done.
    storeNote(userId, note);
    // The closure takes copies and leaves the request alone, which is gone by the time it runs.
    // Naming this as the context means the timer does not fire once the service is destroyed.
    QTimer::singleShot(m_options.processingDelayMs, this, [this, noteId, summarise, respond] {
        finishProcessing(noteId, summarise, respond);
    });
}

void DevService::finishProcessing(const QString &noteId, bool summarise,
                                  const HttpResponder &respond)
{
    // The note is found again by id, since it or its whole account may have been removed during
    // the delay. The waiting request still has to be answered, here with a 410.
    const auto stored = m_notes.constFind(noteId);
    if (stored == m_notes.cend()) {
        respond(failure(410,
                        QStringLiteral("The note was deleted before its recording was processed."),
                        QStringLiteral("note_deleted")));
        return;
    }
    // Owner and content are copied before storeNote replaces the map entry. Taking the current
    // note rather than the uploaded state keeps what was saved during the delay, apart from the
    // members set below.
    const QString userId = stored->userId;
    QJsonObject note = stored->json;
    if (m_options.failUploads) {
        const QString message = QStringLiteral("The recording could not be processed.");
        note.insert(QStringLiteral("status"), QStringLiteral("failed"));
        note.insert(QStringLiteral("summary"), message);
        // Stored before the answer, so the change feed shows the failure to the user's other
        // devices too.
        storeNote(userId, note);
        respond(failure(500, message, QStringLiteral("processing_failed")));
        return;
    }
    const QJsonObject &canned = m_fixture.processedRecording;

    // The canned meeting is stretched over the length of the upload.
    const double duration = note.value(QStringLiteral("durationSeconds")).toDouble();
    const QJsonArray cannedTranscript = canned.value(QStringLiteral("transcript")).toArray();
    double cannedLength = canned.value(QStringLiteral("durationSeconds")).toDouble();
    // Without a stated length, the end of the last segment serves as the canned length.
    if (cannedLength <= 0 && !cannedTranscript.isEmpty())
        cannedLength = cannedTranscript.last().toObject().value(QStringLiteral("end")).toDouble();
    // A canned 600 seconds and an upload of 300 give 0.5, so a segment starting at 125 moves to
    // 62.5. If either length is unknown the times stay as they are.
    const double scale = duration > 0 && cannedLength > 0 ? duration / cannedLength : 1.0;
    // Rounds to tenths of a second: 10.26 becomes 10.3.
    auto scaled = [scale](double seconds) { return std::round(seconds * scale * 10.0) / 10.0; };
    // An upload without a length takes the canned one, which agrees with the scale of 1 used in
    // that case.
    if (duration <= 0)
        note.insert(QStringLiteral("durationSeconds"), std::round(cannedLength));

    QJsonArray transcript;
    for (const QJsonValue &value : cannedTranscript) {
        QJsonObject segment = value.toObject();
        segment.insert(QStringLiteral("start"),
                       scaled(segment.value(QStringLiteral("start")).toDouble()));
        // The end is optional. It is scaled only when present, because inserting it otherwise
        // would give a segment an end of 0.
        if (segment.contains(QStringLiteral("end")))
            segment.insert(QStringLiteral("end"),
                           scaled(segment.value(QStringLiteral("end")).toDouble()));
        transcript.append(segment);
    }
    note.insert(QStringLiteral("title"),
                canned.value(QStringLiteral("title")).toString(QStringLiteral("Recorded meeting")));
    note.insert(QStringLiteral("transcript"), transcript);
    note.insert(QStringLiteral("speakers"), canned.value(QStringLiteral("speakers")).toArray());
    note.insert(QStringLiteral("status"), QStringLiteral("ready"));
    // Progress belongs to a note in processing and would contradict the "ready" set above.
    note.remove(QStringLiteral("processingProgress"));

    // When the summary is turned off, the summary, key points and action items stay as they were,
    // which for a fresh upload means empty.
    if (summarise) {
        QJsonArray items;
        const QJsonArray cannedItems = canned.value(QStringLiteral("actionItems")).toArray();
        for (const QJsonValue &value : cannedItems) {
            QJsonObject item = value.toObject();
            // The same canned items go into every processed note, so each gets its own id here.
            item.insert(QStringLiteral("id"), newUuid());
            // Scaled like the segments, so the item still points at the same spot in the stretched
            // transcript.
            if (item.contains(QStringLiteral("sourceTimestamp")))
                item.insert(QStringLiteral("sourceTimestamp"),
                            scaled(item.value(QStringLiteral("sourceTimestamp")).toDouble()));
            items.append(item);
        }
        note.insert(QStringLiteral("actionItems"), items);
        note.insert(QStringLiteral("keyPoints"),
                    canned.value(QStringLiteral("keyPoints")).toArray());
        const QString templateId = note.value(QStringLiteral("templateId")).toString();
        // summaryFromTemplate reads the transcript, speakers and action items from the note, so
        // they have to be in place before this. The default template, or one the fixture does not
        // know, takes the canned text instead.
        note.insert(QStringLiteral("summary"),
                    templateId == defaultTemplateId
                            || !m_fixture.templateDetails.contains(templateId)
                        ? canned.value(QStringLiteral("summary")).toString()
                        : summaryFromTemplate(note, templateId));
    }
    // For a new note with no save in between, this is version 2: the upload stored version 1. The
    // returned note carries the number the client needs for its next save.
    respond(ok({ { QStringLiteral("note"), storeNote(userId, note) } }));
}

void DevService::regenerate(const HttpRequest &request, const QString &userId,
                            const QString &noteId, const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    if (!body) {
        respond(invalidJson());
        return;
    }
    const StoredNote *stored = ownedNote(userId, noteId);
    if (!stored) {
        respond(notFound(QStringLiteral("Note not found.")));
        return;
    }
    const QString templateId = body->value(QStringLiteral("templateId")).toString();
    const QString mode = body->value(QStringLiteral("mode")).toString();
    const QJsonValue summaryIdValue = body->value(QStringLiteral("summaryId"));
    // Left empty when the member is missing or is not a string. In "replace" mode that stands for
    // the note's main summary rather than one of its tabs.
    const std::optional<QString> summaryId
        = summaryIdValue.isString() ? std::optional(summaryIdValue.toString()) : std::nullopt;
    if (!m_fixture.templateDetails.contains(templateId)) {
        respond(notFound(QStringLiteral("Template not found.")));
        return;
    }
    if (mode != QLatin1String("replace") && mode != QLatin1String("append")) {
        respond(failure(400, QStringLiteral("\"mode\" must be \"replace\" or \"append\"."),
                        QStringLiteral("invalid_mode")));
        return;
    }
    // finishProcessing would overwrite a summary written now, so the client has to wait until the
    // note is ready.
    if (stored->json.value(QStringLiteral("status")).toString() == QLatin1String("processing")) {
        respond(failure(409, QStringLiteral("This note is still being processed."),
                        QStringLiteral("not_ready")));
        return;
    }
    if (stored->json.value(QStringLiteral("transcript")).toArray().isEmpty()) {
        respond(failure(400, QStringLiteral("This note has no transcript to summarise."),
                        QStringLiteral("no_transcript")));
        return;
    }

    // Writing a summary takes a moment on the real service too.
    QTimer::singleShot(m_options.processingDelayMs, this, [=, this] {
        // The note is looked up afresh, and the pointer from before the wait must not be used
        // here, as the map may have changed since. The owner is checked again because the id could
        // have been deleted and taken by another user.
        const auto current = m_notes.constFind(noteId);
        if (current == m_notes.cend() || current->userId != userId) {
            respond(failure(410, QStringLiteral("The note was deleted."),
                            QStringLiteral("note_deleted")));
            return;
        }
        QJsonObject note = current->json;
        const QString content = summaryFromTemplate(note, templateId);
        QJsonObject result;
        // Adds a new tab under a new id and leaves the main summary alone. A summaryId sent along
        // in this mode has no effect.
        if (mode == QLatin1String("append")) {
            const QString id = newUuid();
            QJsonArray summaries = note.value(QStringLiteral("summaries")).toArray();
            summaries.append(
                QJsonObject { { QStringLiteral("id"), id },
                              { QStringLiteral("templateId"), templateId },
                              { QStringLiteral("templateName"), templateName(templateId) },
                              { QStringLiteral("content"), content },
                              { QStringLiteral("createdAt"), nowText() } });
            note.insert(QStringLiteral("summaries"), summaries);
            result.insert(QStringLiteral("summaryId"), id);
        } else if (summaryId) {
            QJsonArray summaries = note.value(QStringLiteral("summaries")).toArray();
            qsizetype index = -1;
            // Stops at the first tab with the id; index stays at -1 if there is none.
            for (qsizetype i = 0; i < summaries.size() && index < 0; ++i) {
                if (summaries.at(i).toObject().value(QStringLiteral("id")).toString() == *summaryId)
                    index = i;
            }
            // The tab may have been removed during the delay. Nothing has been stored at this
            // point, so the note stays as it was.
            if (index < 0) {
                respond(notFound(QStringLiteral("That summary tab no longer exists.")));
                return;
            }
            // The tab keeps its id and its place in the list, so a client that has it open can go
            // on showing it with the new content.
            QJsonObject tab = summaries.at(index).toObject();
            tab.insert(QStringLiteral("templateId"), templateId);
            tab.insert(QStringLiteral("templateName"), templateName(templateId));
            tab.insert(QStringLiteral("content"), content);
            tab.insert(QStringLiteral("createdAt"), nowText());
            summaries.replace(index, tab);
            note.insert(QStringLiteral("summaries"), summaries);
            result.insert(QStringLiteral("summaryId"), *summaryId);
        } else {
            note.insert(QStringLiteral("summary"), content);
            note.insert(QStringLiteral("templateId"), templateId);
        }
        // The stored copy goes back rather than the local one, because it has the raised version
        // that the next save must name.
        result.insert(QStringLiteral("note"), storeNote(userId, note));
        respond(ok(result));
    });
}

void DevService::noteAudio(const HttpRequest &request, const QString &userId, const QString &noteId,
                           const HttpResponder &respond)
{
    const StoredNote *stored = ownedNote(userId, noteId);
    if (!stored) {
        respond(notFound(QStringLiteral("Note not found.")));
        return;
    }
    HttpResponse response;
    QByteArray contentType;
    qint64 recordingSize = 0;
    const auto uploaded = m_audio.constFind(noteId);
    if (uploaded != m_audio.cend()) {
        // The copy shares its bytes with the map and is held by the closure, so the recording can
        // still be sent to the end if the note is deleted meanwhile.
        const QByteArray data = uploaded->data;
        contentType = uploaded->contentType;
        response
            = bodyResponse(request, data.size(), contentType, [data](qint64 offset, qint64 length) {
                  return data.mid(offset, length);
              });
    } else {
        const double duration = stored->json.value(QStringLiteral("durationSeconds")).toDouble();
        if (duration <= 0) {
            respond(notFound(QStringLiteral("This note has no recording.")));
            return;
        }
        // Speakers are numbered in the order they first talk: segments by A, B, A give 0, 1, 0. An
        // unnamed speaker is one more key of its own.
        QHash<QString, int> speakerIndex;
        QList<SyntheticRecording::Turn> turns;
        const QJsonArray transcript = stored->json.value(QStringLiteral("transcript")).toArray();
        for (const QJsonValue &value : transcript) {
            const QJsonObject segment = value.toObject();
            const QString speaker = segment.value(QStringLiteral("speakerId")).toString();
            const auto index = speakerIndex.constFind(speaker);
            const int number
                = index != speakerIndex.cend() ? index.value() : int(speakerIndex.size());
            speakerIndex.insert(speaker, number);
            const double start = segment.value(QStringLiteral("start")).toDouble();
            // A segment without an end is taken to last five seconds.
            turns.append(
                { start, segment.value(QStringLiteral("end")).toDouble(start + 5), number });
        }
        // Held through a shared pointer because the reader runs after this method has returned and
        // the recording has to live as long as the response does.
        const auto recording = std::make_shared<SyntheticRecording>(duration, turns);
        recordingSize = recording->size();
        contentType = "audio/wav";
        response = bodyResponse(
            request, recording->size(), contentType,
            [recording](qint64 offset, qint64 length) { return recording->read(offset, length); });
    }
    // Recorded once the response is built, so its status and range are known. The size is that of
    // the full recording, not of the part being sent, and a refused range is recorded as well.
    m_audioLog.record(userId, noteId, request, response,
                      uploaded != m_audio.cend() ? uploaded->data.size() : recordingSize);
    // The bytes are the same either way; the header only asks the browser to save them instead of
    // playing them. A title "Weekly sync" with audio/wav gives "Weekly sync.wav".
    if (request.query.queryItemValue(QStringLiteral("download")) == QLatin1String("1")) {
        const QByteArray fileName = headerSafeFileName(
            stored->json.value(QStringLiteral("title")).toString(), fileExtensionFor(contentType));
        response.setHeader("Content-Disposition", "attachment; filename=\"" + fileName + '"');
    }
    respond(response);
}

QString DevService::templateName(const QString &templateId) const
{
    // An unknown id gives an empty object and so an empty name, which makes the fallback cover
    // both that and a template without a name.
    const QString name
        = m_fixture.templateDetails.value(templateId).value(QStringLiteral("name")).toString();
    return name.isEmpty() ? QStringLiteral("Summary") : name;
}

// A summary in the shape of a template: one section per outline heading, filled with what was
// said in the meeting, and a checklist where the heading asks for actions.
QString DevService::summaryFromTemplate(const QJsonObject &note, const QString &templateId) const
{
    QStringList outline;
    const QJsonArray outlineArray
        = m_fixture.templateDetails.value(templateId).value(QStringLiteral("outline")).toArray();
    for (const QJsonValue &heading : outlineArray)
        outline.append(heading.toString());
    // A template with no outline, or one that is not known, still gives a complete summary under
    // these three headings.
    if (outline.isEmpty())
        outline = { QStringLiteral("Overview"), QStringLiteral("Key points"),
                    QStringLiteral("Action items") };

    QStringList statements;
    const QJsonArray transcript = note.value(QStringLiteral("transcript")).toArray();
    for (const QJsonValue &value : transcript) {
        const QString text = value.toObject().value(QStringLiteral("text")).toString().trimmed();
        // Leaves out short remarks such as "Yes, sure." If that removes everything, the block
        // below takes all lines, however short.
        if (text.size() >= 40)
            statements.append(text);
    }
    if (statements.isEmpty()) {
        for (const QJsonValue &value : transcript)
            statements.append(value.toObject().value(QStringLiteral("text")).toString().trimmed());
    }
    QStringList actions;
    const QJsonArray items = note.value(QStringLiteral("actionItems")).toArray();
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        QString line = item.value(QStringLiteral("text")).toString();
        const QString owner = item.value(QStringLiteral("ownerLabel")).toString();
        if (!owner.isEmpty())
            line += QStringLiteral(" (") + owner + QLatin1Char(')');
        // Gives lines such as "- [x] Send the notes (Ada)", with the box ticked for an item that
        // is done and no brackets when it has no owner.
        actions.append((item.value(QStringLiteral("done")).toBool() ? QStringLiteral("- [x] ")
                                                                    : QStringLiteral("- [ ] "))
                       + line);
    }

    QStringList speakers;
    const QJsonArray speakerArray = note.value(QStringLiteral("speakers")).toArray();
    for (const QJsonValue &value : speakerArray)
        speakers.append(value.toObject().value(QStringLiteral("label")).toString());

    QString markdown;
    // Runs on across the headings, so that each section carries on where the last one stopped
    // instead of repeating the same lines.
    qsizetype next = 0;
    for (const QString &heading : std::as_const(outline)) {
        markdown += QStringLiteral("## ") + heading + QStringLiteral("\n\n");
        // The order of the tests decides for a heading that matches both lists: one with
        // "participant" and "action" gets the speakers. If the matching list is empty, the section
        // falls through to what was said.
        if (mentionsAny(heading, { "attendee", "participant" }) && !speakers.isEmpty()) {
            markdown += QStringLiteral("- ") + speakers.join(QStringLiteral("\n- "));
        } else if (mentionsAny(heading, { "action", "next step", "follow", "owner", "task" })
                   && !actions.isEmpty()) {
            markdown += actions.join(QLatin1Char('\n'));
        } else {
            QStringList bullets;
            // Takes up to three statements and wraps around at the end: with four of them, the
            // first section gets 0, 1, 2 and the next 3, 0, 1. The test for emptiness also
            // prevents a remainder by zero, and such a section has just its heading.
            for (int i = 0; i < 3 && !statements.isEmpty(); ++i)
                bullets.append(QStringLiteral("- ") + statements.at(next++ % statements.size()));
            markdown += bullets.join(QLatin1Char('\n'));
        }
        markdown += QStringLiteral("\n\n");
    }
    return markdown.trimmed();
}

// ---------------------------------------------------------------------------------------------
// Settings and templates

void DevService::getSettings(const QString &userId, const HttpResponder &respond)
{
    respond(ok({ { QStringLiteral("settings"), m_accounts.value(userId).settings } }));
}

void DevService::patchSettings(const HttpRequest &request, const QString &userId,
                               const HttpResponder &respond)
{
    const auto body = jsonBody(request);
    if (!body) {
        respond(invalidJson());
        return;
    }
    if (body->isEmpty()) {
        respond(failure(400, QStringLiteral("Name a setting to change."),
                        QStringLiteral("invalid_setting")));
        return;
    }
    // Checked whole before anything changes: one bad member changes nothing.
    for (auto it = body->constBegin(); it != body->constEnd(); ++it) {
        // The list decides what may be changed, not the account's current settings, so a member
        // that exists but is not listed is refused like an unknown one.
        const auto type = changeableSettings().constFind(it.key());
        if (type == changeableSettings().cend()) {
            respond(failure(
                400, QStringLiteral("\"%1\" is not a setting that can be changed.").arg(it.key()),
                QStringLiteral("invalid_setting")));
            return;
        }
        if (it.value().type() != type.value()) {
            respond(failure(400,
                            QStringLiteral("\"%1\" has a value of the wrong type.").arg(it.key()),
                            QStringLiteral("invalid_setting")));
            return;
        }
        // This is the one text setting whose values are checked; the others accept whatever string
        // is sent.
        if (it.key() == QLatin1String("themePreference")
            && !QStringList { QStringLiteral("auto"), QStringLiteral("light"),
                              QStringLiteral("dark") }
                    .contains(it.value().toString())) {
            respond(failure(
                400, QStringLiteral("\"themePreference\" is \"auto\", \"light\" or \"dark\"."),
                QStringLiteral("invalid_setting")));
            return;
        }
    }
    // The account exists here, since removing one also ends its sessions and route has just found
    // a session. Settings the body does not name keep their values.
    Account &account = m_accounts[userId];
    for (auto it = body->constBegin(); it != body->constEnd(); ++it)
        account.settings.insert(it.key(), it.value());
    respond(ok({ { QStringLiteral("settings"), account.settings } }));
}

void DevService::listTemplates(const HttpResponder &respond)
{
    // The catalogue is the whole body, without an envelope around it.
    respond(HttpResponse::json(200, m_fixture.templateIndex));
}

void DevService::getTemplate(const QString &templateId, const HttpResponder &respond)
{
    // Unlike the catalogue, a single template comes inside the usual envelope, under "template".
    const auto detail = m_fixture.templateDetails.constFind(templateId);
    if (detail == m_fixture.templateDetails.cend()) {
        respond(notFound(QStringLiteral("Template not found.")));
        return;
    }
    respond(ok({ { QStringLiteral("template"), detail.value() } }));
}

} // namespace vesko::devservice
