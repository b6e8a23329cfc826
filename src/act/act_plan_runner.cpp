/*
 * Carries a plan from the user's click to the mail app or the service, and the result back into
 * the thread's messages. approve() picks the route by the kind of output: emails are handed off,
 * notes are saved under an id chosen beforehand, and the rest is executed by the service. Each
 * route takes a ticket with beginRun(), goes on in a coroutine, and gives the ticket back with
 * endRun() while the thread still exists. Thread and store may go during a wait, so both are held
 * through guarded pointers and tested again before use. Emails, notes and cancellations change the
 * local message first and then tell the service, while executed plans take their state from its
 * reply.
 */
#include "act/act_plan_runner.h"

#include "act/act_thread_model.h"

#include "connections/integrations_model.h"
#include "design/clipboard.h"
#include "model/act_tool_plan.h"
#include "model/conversation_formatting.h"
#include "model/note_cache.h"
#include "model/user_characters.h"
#include "platform/desktop_opener.h"
#include "service/service_outcome.h"
#include "service/workspace_api.h"
#include "store/workspace_store.h"

#include <QFileInfo>
#include <QJsonObject>

namespace vesko {

using namespace Qt::StringLiterals;

namespace {

const QString kMailFailed = u"Couldn\u2019t open your mail app. Copy the draft instead."_s;
const QString kAnotherPlanRuns = u"Another plan is still running. Try again when it\u2019s done."_s;

// Supplies the text that handleExecuteFailure() passes to errorMessage() as the fallback. A kind
// without a sentence of its own leaves the switch for the general one at the end.
QString executeFallback(AgentOutput::Kind kind)
{
    switch (kind) {
    case AgentOutput::Kind::calendarEvent:
        return u"Couldn\u2019t book the meeting. Try again."_s;
    case AgentOutput::Kind::tasks:
        return u"Couldn\u2019t create those. Try again."_s;
    case AgentOutput::Kind::slackMessage:
        return u"Couldn\u2019t post that. Try again."_s;
    case AgentOutput::Kind::note:
        return u"Couldn\u2019t save the note. Try again."_s;
    case AgentOutput::Kind::email:
        break;
    }
    return u"Something went wrong. Please try again."_s;
}

// The failure settles the save: the service answered and said no, or the request never left
// this machine; either way nothing of it was kept. Any other failure may have come after the note
// was kept.
bool settlesTheSave(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be
    // null, so this is called only with the error of a failed outcome. An error of any type but
    // VeskoAPIError leaves the save in doubt.
    try {
        std::rethrow_exception(error);
    } catch (const VeskoAPIError &apiError) {
        return apiError.isRefusal() || apiError.wasNeverSent();
    } catch (...) {
    }
    return false;
}

// Returns a changed copy, which the caller has to pass to setMessages(). setsDoneInfo tells "leave
// the done info alone" from "clear it": with an empty doneInfo, false keeps what the message has
// and true would erase it. An id that is not in the list changes nothing.
QList<ActMessage> withPlanState(QList<ActMessage> messages, const QString &id, PlanState state,
                                const std::optional<PlanDoneInfo> &doneInfo, bool setsDoneInfo)
{
    for (ActMessage &message : messages) {
        if (message.id != id)
            continue;
        message.planState = state;
        if (setsDoneInfo)
            message.doneInfo = doneInfo;
    }
    return messages;
}

} // namespace

// The thread is both the parent and the object behind m_thread. A runner left for its parent to
// delete outlives the thread's own members, because ~QObject runs after them, so a live runner
// does not prove that m_thread can still be used.
ActPlanRunner::ActPlanRunner(ActThreadModel &thread)
    : QObject(&thread)
    , m_thread(thread)
{
}

// An empty result means that the run was refused, and the caller must then start nothing. A ticket
// that was given has to reach endRun(), or the plan goes on counting as running.
std::optional<ActPlanRuns::Ticket> ActPlanRunner::beginRun(const QString &messageId,
                                                           ActPlanRuns::Kind kind)
{
    std::optional<ActPlanRuns::Ticket> ticket = m_runs.begin(messageId, kind);
    if (ticket) {
        Q_EMIT runsChanged();
        m_thread.refreshMascot();
    }
    return ticket;
}

void ActPlanRunner::endRun(const ActPlanRuns::Ticket &ticket)
{
    // Listeners hear of it only if the ticket was still held; the mascot is refreshed either way.
    if (m_runs.end(ticket))
        Q_EMIT runsChanged();
    m_thread.refreshMascot();
}

void ActPlanRunner::approve(const QString &messageId, const QVariantMap &output)
{
    // Catches what is thrown while the map is read or the approval is set up. Failures during the
    // waits are dealt with inside the coroutines, long after this call has returned.
    try {
        approve(messageId, AgentOutput::read(QJsonObject::fromVariantMap(output)));
    } catch (const std::exception &) {
        m_thread.showToast(u"Something went wrong. Please try again."_s, true);
    }
}

void ActPlanRunner::approve(const QString &messageId, const AgentOutput &output)
{
    if (!m_thread.store())
        return;
    const auto found
        = std::find_if(m_thread.messages().cbegin(), m_thread.messages().cend(),
                       [&](const ActMessage &message) { return message.id == messageId; });
    if (found == m_thread.messages().cend())
        return;
    // A plan under way is not started again, or a second click would book, create, post or
    // save it twice.
    if (m_runs.isRunning(messageId))
        return;
    // Copied, because the iterator points into the thread's list and would dangle once
    // setMessages() replaces it.
    const ActMessage message = *found;
    // Taken at the click, so the done label shows when the plan was approved, not when the answer
    // came.
    const QString time
        = ConversationFormatting::timeLabel(m_thread.clock().now(), m_thread.store()->calendar());
    switch (output.kind()) {
    case AgentOutput::Kind::email:
        approveEmail(message, output, time);
        break;
    case AgentOutput::Kind::note:
        approveNote(message, output, time);
        break;
    default:
        execute(message, output, m_thread.store());
        break;
    }
}

void ActPlanRunner::approveEmail(const ActMessage &message, const AgentOutput &output,
                                 const QString &time)
{
    // Dereferenced without a test, since approve() comes here only for outputs of the email kind.
    const AgentOutput::Email &email = *output.as<AgentOutput::Email>();
    // A long draft does not end the approval: the whole body goes to the clipboard first, and the
    // mail app is still opened with the link below.
    if (hasMoreCharactersThan(email.body, kMailBodyLimit)) {
        copyToClipboard(email.body);
        m_thread.showToast(u"Long draft: full text copied, paste it into the email"_s, false);
    }
    // Strict mode rejects a malformed link instead of repairing it, and the scheme test lets
    // nothing but a mailto link through to the desktop. No ticket is held yet, so returning here
    // leaves nothing to end.
    const QUrl link(ConversationFormatting::mailtoURL(email.to, email.subject, email.body),
                    QUrl::StrictMode);
    if (!link.isValid() || link.scheme() != "mailto"_L1) {
        m_thread.showToast(kMailFailed, false);
        return;
    }
    const std::optional<ActPlanRuns::Ticket> run
        = beginRun(message.id, ActPlanRuns::Kind::handingOff);
    if (!run)
        return;
    runEmailHandOff(QPointer(this), *run, output, time, link, m_thread.lifetime());
}

// Takes its arguments by value, as the other coroutines here do: the caller returns at the first
// wait, and references to its locals would dangle from then on.
QCoro::Task<> ActPlanRunner::runEmailHandOff(QPointer<ActPlanRunner> plans, ActPlanRuns::Ticket run,
                                             AgentOutput output, QString time, QUrl link,
                                             CancellationToken life)
{
    const QString messageId = run.messageId;
    auto opening
        = DesktopOpener::open(link, plans->m_thread.clock(), DesktopOpener::kPatience, life);
    const bool opened = co_await std::move(opening);
    if (threadPartEnded(plans))
        co_return;
    if (!opened) {
        // No mail app took the draft: the plan stays as it was.
        plans->m_thread.showToast(kMailFailed, false);
        plans->endRun(run);
        co_return;
    }
    // Looked up again, since the list may have changed during the wait. If the message has left
    // the thread, nothing is marked done, but the run still ends below.
    const auto found
        = std::find_if(plans->m_thread.messages().cbegin(), plans->m_thread.messages().cend(),
                       [&](const ActMessage &message) { return message.id == messageId; });
    if (found != plans->m_thread.messages().cend()) {
        const ActMessage message = *found;
        PlanDoneInfo info;
        info.label = u"Opened in your mail app \u00B7 "_s + time;
        info.confirmation = ConversationFormatting::doneSummary(output);
        plans->m_thread.setMessages(
            withPlanState(plans->m_thread.messages(), messageId, PlanState::done, info, true));
        plans->updatePlanState(message, PlanState::done, info);
    }
    // The ticket is kept for kHandOff longer, so that a further click on this plan is still turned
    // away by approve(). A sleep cut short means that the thread is ending, and then there is no
    // run left to end.
    const bool slept = co_await sleep(plans->m_thread.clock(), kHandOff, life);
    if (!slept || threadPartEnded(plans))
        co_return;
    plans->endRun(run);
}

void ActPlanRunner::approveNote(const ActMessage &message, const AgentOutput &output,
                                const QString &time)
{
    const std::optional<ActPlanRuns::Ticket> run
        = beginRun(message.id, ActPlanRuns::Kind::savingNote);
    if (!run)
        return;
    // Read once and passed along, so that the lookup here and the later record() and drop() all
    // concern the same file.
    const ActPlanNoteMarks marks = noteMarks();
    runNoteSave(QPointer(this), m_thread.store(), *run, message, output,
                m_runs.noteId(message.id, message.serverId, marks), time,
                m_runs.noteMayExist(message.id, message.serverId, marks), marks);
}

ActPlanNoteMarks ActPlanRunner::noteMarks() const
{
    // Beside the account's note cache, in the account's own folder.
    const WorkspaceStore *store = m_thread.store();
    // Without a cache file there is no account folder to write to. The empty marks record nothing,
    // and the note is saved all the same, with only m_runs remembering a doubtful save.
    if (!store || !store->cache() || store->cache()->filePath().isEmpty())
        return {};
    return ActPlanNoteMarks::inAccountFolder(QFileInfo(store->cache()->filePath()).path());
}

// Returns the note's id both when it posts the note and when it finds it already there, so the
// caller treats the two alike; other endings are exceptions. The lookups go from the local store
// to the service's list and then to the post. The store must exist on entry, as it is used before
// the first wait.
QCoro::Task<QString> ActPlanRunner::placeNote(QPointer<WorkspaceStore> store, QString noteId,
                                              QString title, QString body, bool mayExist)
{
    // A note of this plan that exists is never posted over: a post without a version may be
    // taken as the last word, putting the plan's text back and emptying what the user added to
    // the note since. So it is looked for first wherever an earlier save may have got there.
    if (store->noteById(noteId))
        co_return noteId;
    if (mayExist) {
        // If the listing fails, its exception leaves this function before anything is posted, and
        // the plan stays in doubt for the next attempt.
        auto listing = store->api()->fetchNotes();
        const QList<Note> held = co_await std::move(listing);
        if (std::any_of(held.cbegin(), held.cend(),
                        [&](const Note &note) { return note.id == noteId; }))
            co_return noteId;
        if (!store)
            throw CancellationError();
    }
    try {
        // The co_await has to stand inside the try block: returning the task itself would let its
        // exception surface in the caller, past the conflict handling below.
        auto creating = store->api()->createNote(noteId, title, body, { u"Vesko AI"_s, u"Act"_s });
        co_return co_await std::move(creating);
    } catch (const VeskoAPIError &error) {
        // The service keeps a note under this id and would not replace it: an earlier save of
        // this plan, from this screen or another, got there.
        if (error.kind() != VeskoAPIError::Kind::conflict || !error.note()
            || error.note()->id != noteId)
            throw;
    }
    co_return noteId;
}

QCoro::Task<> ActPlanRunner::runNoteSave(QPointer<ActPlanRunner> plans,
                                         QPointer<WorkspaceStore> store, ActPlanRuns::Ticket run,
                                         ActMessage message, AgentOutput output, QString noteId,
                                         QString time, bool mayExist, ActPlanNoteMarks marks)
{
    // Refers into the coroutine's own copy of the output, so it stays valid across the waits.
    const AgentOutput::Note &note = *output.as<AgentOutput::Note>();
    // Marked before anything goes out, so that a save whose answer never comes, also when the
    // application quits or crashes meanwhile, is looked for by the next one, whenever that runs.
    // A plan the service has not named yet is met by no later start: this thread's mark will do.
    if (message.serverId)
        marks.record(*message.serverId, noteId);
    // Not cut short when the screen goes: the note may exist by then, and its plan must be
    // recorded done, or a second approval would save it again.
    auto placing = outcomeOf(placeNote(store, noteId, note.title, note.body, mayExist));
    const ServiceOutcome<QString> saved = co_await std::move(placing);
    if (saved.failed()) {
        // A save settled now says nothing of one that was in doubt before it.
        const bool mayExistNow = mayExist || !settlesTheSave(saved.error);
        // On a first attempt, a refusal gives false and the mark goes, while a lost answer gives
        // true and the mark stays. If the plan was already in doubt, even a refusal gives true.
        // This comes before the thread is tested, so the record on disk is right with the screen
        // gone too.
        if (!mayExistNow && message.serverId)
            marks.drop(*message.serverId);
        if (store && !threadPartEnded(plans))
            store->handleError(saved.error, true);
        // Tested afresh, because handleError() has run since the last test and the runner is used
        // from here on.
        if (threadPartEnded(plans))
            co_return;
        // Kept in memory as well, which is the one place for a plan without a service id, as it
        // has no entry on disk.
        plans->m_runs.setNoteMayExist(message.id, mayExistNow);
        plans->m_thread.showToast(u"Couldn\u2019t save the note. Try again."_s, false);
        plans->endRun(run);
        co_return;
    }
    // The answer has settled the save, so the mark goes whether or not the screen is still there.
    if (message.serverId)
        marks.drop(*message.serverId);
    // The store may have gone during the save, and the sync is then skipped. The plan turns done
    // locally only after this wait.
    if (store) {
        auto syncing = store->sync();
        co_await std::move(syncing);
    }

    PlanDoneInfo info;
    info.label = u"Saved to Notes \u00B7 "_s + time;
    if (!saved.value->isEmpty())
        info.noteId = *saved.value;
    info.confirmation = ConversationFormatting::doneSummary(output);
    if (threadPartEnded(plans)) {
        // The note exists: the service learns that the plan is done even with the screen gone,
        // or approving it again would save it a second time.
        sendPlanState(nullptr, store, message, PlanState::done, info);
        co_return;
    }
    plans->m_thread.setMessages(
        withPlanState(plans->m_thread.messages(), message.id, PlanState::done, info, true));
    plans->updatePlanState(message, PlanState::done, info);
    // Ended after the message turned done, so that there is no moment in which the plan is neither
    // running nor done and could be approved again.
    plans->endRun(run);
}

void ActPlanRunner::execute(const ActMessage &message, const AgentOutput &output,
                            WorkspaceStore *store)
{
    // runExecute() dereferences the service id without a test, so a plan that the service has not
    // named yet must stop here.
    if (!message.serverId) {
        m_thread.showToast(u"Still saving this plan. Try again in a moment."_s, false);
        return;
    }
    // One execution or note save at a time, whichever plan it is for. The click is answered,
    // or the user would take the plan for carried out.
    if (m_runs.any(ActPlanRuns::Kind::executing) || m_runs.any(ActPlanRuns::Kind::savingNote)) {
        m_thread.showToast(kAnotherPlanRuns, false);
        return;
    }
    // Taken after the refusals above, so that none of them has a ticket to give back.
    const std::optional<ActPlanRuns::Ticket> run
        = beginRun(message.id, ActPlanRuns::Kind::executing);
    if (!run)
        return;
    runExecute(QPointer(this), store, *run, message, output);
}

QCoro::Task<> ActPlanRunner::runExecute(QPointer<ActPlanRunner> plans,
                                        QPointer<WorkspaceStore> store, ActPlanRuns::Ticket run,
                                        ActMessage message, AgentOutput output)
{
    // Carried out to its end whatever the screen does; only its result needs the model.
    auto executing = outcomeOf(store->api()->executeAgentMessage(*message.serverId, output));
    // With the thread gone there is nothing left to do: the plan's new state comes from the
    // service in this very reply, so unlike a saved note it need not be reported back.
    const ServiceOutcome<ConversationMessage> reply = co_await std::move(executing);
    if (threadPartEnded(plans))
        co_return;
    if (reply.failed()) {
        // The message keeps its state on failure, so once the run has ended the plan can be
        // approved again.
        plans->handleExecuteFailure(reply.error, output, store);
        if (threadPartEnded(plans))
            co_return;
        plans->endRun(run);
        co_return;
    }
    // Read anew after the wait, since the message passed in shows the plan as it was at the click.
    QList<ActMessage> list = plans->m_thread.messages();
    for (ActMessage &held : list) {
        if (held.id == message.id)
            applyExecuteReply(held, *reply.value, output);
    }
    plans->m_thread.setMessages(std::move(list));
    plans->endRun(run);
}

// A reply without a state counts as done, because it came without an error. The done info is
// overwritten even if the reply has none. The reply's turn is taken only if it holds a plan;
// otherwise the local plan stays and receives the output that was approved, which may differ from
// the one it held.
void ActPlanRunner::applyExecuteReply(ActMessage &message, const ConversationMessage &reply,
                                      const AgentOutput &output)
{
    message.planState = reply.planState.value_or(PlanState::done);
    message.doneInfo = reply.doneInfo;
    if (reply.turn && reply.turn->plan) {
        message.turn = reply.turn;
    } else if (message.turn && message.turn->plan) {
        message.turn->plan->output = output;
    }
}

// Server errors are sorted by their code, and the three cases return with their own toast. Other
// errors are swallowed by the empty handler only to reach the general handling at the end, where
// the store is told and the text depends on the kind of output.
void ActPlanRunner::handleExecuteFailure(std::exception_ptr error, const AgentOutput &output,
                                         WorkspaceStore *store)
{
    try {
        std::rethrow_exception(error);
    } catch (const VeskoServerError &serverError) {
        switch (ActToolPlan::executeFailure(serverError.code)) {
        case ActToolPlan::ExecuteFailure::connect:
            ActThreadModel::loadIntegrations(store);
            m_thread.showToast(serverError.message, true);
            return;
        // The local copy of the plan is out of date here, so the plans are fetched again. The
        // store is tested because it may have gone while the execution was awaited.
        case ActToolPlan::ExecuteFailure::handled:
            m_thread.showToast(u"This plan was already handled."_s, false);
            if (store)
                refreshPlans(QPointer(this), store, m_thread.lifetime());
            return;
        case ActToolPlan::ExecuteFailure::other:
            m_thread.showToast(serverError.message, true);
            return;
        }
    } catch (...) {
    }
    if (store)
        store->handleError(error, true);
    m_thread.showToast(errorMessage(error, executeFallback(output.kind())), true);
}

// Fetches one page and merges it into the messages held once the answer is there, not those held
// at the call. Unlike an execution it ends with the thread's lifetime, since its result matters
// only to the screen.
QCoro::Task<> ActPlanRunner::refreshPlans(QPointer<ActPlanRunner> plans,
                                          QPointer<WorkspaceStore> store, CancellationToken life)
{
    auto fetching
        = outcomeOf(store->api()->fetchAgentThread(ActThreadModel::kPageSize, std::nullopt, life));
    const ServiceOutcome<ConversationPage> page = co_await std::move(fetching);
    if (page.failed()) {
        if (store && !threadPartEnded(plans))
            store->handleError(page.error, true);
        co_return;
    }
    if (threadPartEnded(plans))
        co_return;
    plans->m_thread.setMessages(
        ActMessage::refreshingPlans(plans->m_thread.messages(), page.value->messages));
}

// Starts the report and does not wait for it. A plan without a service id cannot be named to the
// service, so its state stays local.
void ActPlanRunner::updatePlanState(const ActMessage &message, PlanState state,
                                    std::optional<PlanDoneInfo> doneInfo)
{
    if (!m_thread.store() || !message.serverId)
        return;
    sendPlanState(QPointer(this), m_thread.store(), message, state, std::move(doneInfo));
}

// The runner may be null, as when runNoteSave() finishes after its screen: the service is still
// told, and only the merge into the thread is left out.
QCoro::Task<> ActPlanRunner::sendPlanState(QPointer<ActPlanRunner> plans,
                                           QPointer<WorkspaceStore> store, ActMessage message,
                                           PlanState state, std::optional<PlanDoneInfo> doneInfo)
{
    if (!store || !message.serverId)
        co_return;
    // Not tied to the model's life: a result recorded locally is worth recording remotely.
    auto updating = outcomeOf(store->api()->updatePlanState(*message.serverId, state, doneInfo));
    const ServiceOutcome<std::optional<ConversationMessage>> reply = co_await std::move(updating);
    if (reply.failed()) {
        // The local state stays as it is.
        if (store && !threadPartEnded(plans))
            store->handleError(reply.error, true);
        co_return;
    }
    // There are two layers of optional here: the outer one is filled by a successful call, the
    // inner one is empty if the service sent no message back.
    const std::optional<ConversationMessage> updated = *reply.value;
    if (state != PlanState::done || !updated || updated->planState != PlanState::done
        || !updated->doneInfo || threadPartEnded(plans))
        co_return;
    QList<ActMessage> list = plans->m_thread.messages();
    for (ActMessage &held : list) {
        // The plan may have changed during the wait, so only a message that is still done takes
        // the service's info.
        if (held.id != message.id || held.planState != PlanState::done)
            continue;
        // The service's info wins as a whole, except that a missing confirmation is filled from
        // the local one. Local label A with confirmation C and a reply with label B and no
        // confirmation give B with C.
        PlanDoneInfo info = *updated->doneInfo;
        if (!info.confirmation && held.doneInfo && held.doneInfo->confirmation)
            info.confirmation = held.doneInfo->confirmation;
        held.doneInfo = info;
    }
    plans->m_thread.setMessages(std::move(list));
}

void ActPlanRunner::cancelPlan(const QString &messageId)
{
    const auto found
        = std::find_if(m_thread.messages().cbegin(), m_thread.messages().cend(),
                       [&](const ActMessage &message) { return message.id == messageId; });
    if (found == m_thread.messages().cend())
        return;
    // Copied before the list is replaced, since the report to the service below still needs the
    // message's id there.
    const ActMessage message = *found;
    // Passing false leaves existing done info untouched.
    m_thread.setMessages(
        withPlanState(m_thread.messages(), messageId, PlanState::cancelled, std::nullopt, false));
    updatePlanState(message, PlanState::cancelled, std::nullopt);
}

void ActPlanRunner::copyOutput(const AgentOutput &output)
{
    if (copyToClipboard(ConversationFormatting::draftText(output)))
        m_thread.showToast(u"Draft copied"_s, false);
    else
        m_thread.showToast(u"Couldn\u2019t copy. Select the text instead."_s, false);
}

// Turns the raw name into the enum; a name that matches no provider is ignored without a toast.
void ActPlanRunner::connectCalendar(const QString &provider)
{
    if (const auto parsed = integrationProviderFromRawValue(provider))
        connectCalendar(*parsed);
}

void ActPlanRunner::connectTool(const QString &provider, bool reconnecting)
{
    if (const auto parsed = toolProviderFromRawValue(provider))
        connectTool(*parsed, reconnecting);
}

void ActPlanRunner::connectCalendar(IntegrationProvider provider)
{
    if (!m_thread.store())
        return;
    runConnect(QPointer(this), m_thread.store(), provider);
}

QCoro::Task<> ActPlanRunner::runConnect(QPointer<ActPlanRunner> plans,
                                        QPointer<WorkspaceStore> store,
                                        IntegrationProvider provider)
{
    // The cast gives null if the store has no integrations or they are of another type, and the
    // click then ends silently. The store is used without a test because the caller made one and
    // nothing has been awaited yet.
    QPointer<IntegrationsModel> integrations
        = qobject_cast<IntegrationsModel *>(store->integrations());
    if (!integrations)
        co_return;
    auto connecting = outcomeOf(integrations->connect(provider));
    const ServiceOutcome<bool> connected = co_await std::move(connecting);
    if (connected.failed()) {
        if (store && !threadPartEnded(plans))
            store->handleError(connected.error, true);
        if (!threadPartEnded(plans))
            plans->m_thread.showToast(
                errorMessage(connected.error, u"Couldn\u2019t start connecting. Try again."_s),
                false);
        co_return;
    }
    // A call that ends without an error but did not connect shows nothing.
    if (connected.value.value_or(false) && !threadPartEnded(plans))
        plans->m_thread.showToast(provider == IntegrationProvider::microsoft
                                      ? u"Outlook connected"_s
                                      : u"Google Calendar connected"_s,
                                  false);
}

void ActPlanRunner::connectTool(ToolProvider provider, bool reconnecting)
{
    if (!m_thread.store())
        return;
    runConnectTool(QPointer(this), m_thread.store(), provider, reconnecting);
}

QCoro::Task<> ActPlanRunner::runConnectTool(QPointer<ActPlanRunner> plans,
                                            QPointer<WorkspaceStore> store, ToolProvider provider,
                                            bool reconnecting)
{
    // Guarded, because the model is used again for the reload after the wait, by which time it may
    // be gone.
    QPointer<IntegrationsModel> integrations
        = qobject_cast<IntegrationsModel *>(store->integrations());
    if (!integrations)
        co_return;
    auto connecting = outcomeOf(integrations->connectTool(provider));
    const ServiceOutcome<bool> connected = co_await std::move(connecting);
    if (!connected.failed()) {
        if (connected.value.value_or(false) && !threadPartEnded(plans))
            plans->m_thread.showToast(ConversationFormatting::toolName(provider) + u" connected"_s,
                                      false);
        co_return;
    }
    if (store && !threadPartEnded(plans))
        store->handleError(connected.error, true);
    // Stays false for errors of other types, which carry no server code to compare.
    bool notConfigured = false;
    try {
        std::rethrow_exception(connected.error);
    } catch (const VeskoServerError &serverError) {
        notConfigured = serverError.code == u"not_configured"_s;
    } catch (...) {
    }
    std::optional<QString> text;
    if (notConfigured)
        text = u"Not available yet"_s;
    else
        text = connectFailureMessage(connected.error, provider, reconnecting);
    // Without a specific text, the general message is shown and the coroutine ends here, so the
    // reload below follows only failures that have a text of their own.
    if (!text) {
        if (!threadPartEnded(plans))
            plans->m_thread.showToast(
                errorMessage(connected.error, u"Couldn\u2019t start connecting. Try again."_s),
                true);
        co_return;
    }
    if (!threadPartEnded(plans))
        plans->m_thread.showToast(*text, true);
    // Needs only the integrations model, so it runs even if the thread has ended.
    if (integrations) {
        auto loading = integrations->load();
        co_await std::move(loading);
    }
}

} // namespace vesko
