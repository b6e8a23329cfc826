// The note editor page. It shows one Markdown document at a time in a ProseMirror editor and talks
// to the application through the web channel object "vesko":
//   host → page: deliverContent(markdown, editable, doc), deliverUpdate(doc, rev, markdown,
//                answersFinal), deliverAccepted(doc, rev, steps, newRev), deliverRejected(doc,
//                rev), deliverEditable(editable), deliverDark(dark), flushRequested();
//   page → host: post({type: "ready" | "change" | "height" | "caret" | "openLink" | "flushed",
//                doc, ...}).
// One page serves note after note: every document comes with a number ("doc"), and everything
// the page reports carries the number of the document it holds, so that the host writes an edit
// to the note it was made in even when it arrives after the next note went in.
//
// The application may change the text while the user types (another device's lines merged in, a
// box ticked elsewhere). So the page keeps the text it last agreed on with the application, at
// the application's revision number ("rev"), and the steps typed since, and sends one change at
// a time: {rev, steps, markdown}. The application takes it when its text is still the one agreed
// on ("accepted": those steps are confirmed); otherwise it sends its new text ("update") and
// refuses the change ("rejected"), and the page lays its steps onto the new text and sends them
// again. A change marked "final" (the page leaves the document, or is going away, or cannot lay
// what was typed onto the application's new text) is never refused: the application merges it
// into its text from the text it was made on.
// The Markdown arrives as a channel argument and is parsed here with HTML off, so nothing in a
// note is ever run or fetched.
import { EditorState, Plugin } from "prosemirror-state";
import { collab, receiveTransaction, sendableSteps } from "prosemirror-collab";
import { EditorView } from "prosemirror-view";
import { keymap } from "prosemirror-keymap";
import { history, undo, redo } from "prosemirror-history";
import { baseKeymap, toggleMark, setBlockType, chainCommands, exitCode } from "prosemirror-commands";
import { splitListItem, liftListItem, sinkListItem, wrapInList } from "prosemirror-schema-list";
import {
  inputRules,
  wrappingInputRule,
  textblockTypeInputRule,
  smartQuotes,
  emDash,
  ellipsis,
} from "prosemirror-inputrules";
import { schema, parseDocument, serializeDocument } from "./markdown.mjs";
import { openingSelection, keepBlocksWhileTyping } from "./caret.mjs";
import { receiveDocument } from "./rebase.mjs";

let bridge = null;
let editable = false;
let view = null;
// What the document held was read from: writing gives back unchanged whatever was not edited.
let original = null;
// The application's revision of the text agreed on, and that text's document.
let rev = 0;
let confirmed = null;
// The change sent and not yet answered: {rev, steps, final}; null when none is.
let waiting = null;
// Whose steps are whose: the page's own, and the application's.
const pageClient = "page";
const hostClient = "host";

function markdownOf(state) {
  return serializeDocument(state.doc, original);
}

// A table keeps its shape while typing: Enter in a cell adds no cell.
function stayInCell(state) {
  const { $from } = state.selection;
  for (let depth = $from.depth; depth > 0; depth--) {
    if ($from.node(depth).type === schema.nodes.table_cell) return true;
  }
  return false;
}
// The number of the document held; -1 before the host gave one.
let doc = -1;
let lastHeight = -1;

function post(message) {
  if (!bridge) return;
  if (doc >= 0 && message.type !== "ready") message.doc = doc;
  bridge.post(message);
}

function commit(tr) {
  view.updateState(view.state.apply(tr));
  if (tr.docChanged) sendChange();
  if (tr.docChanged || tr.selectionSet) reportCaret();
}

function unconfirmedSteps(state) {
  const sendable = sendableSteps(state);
  return sendable ? sendable.steps : [];
}

// Sends the steps not yet confirmed, one change at a time.
function sendChange() {
  if (!view || doc < 0 || waiting) return;
  const steps = unconfirmedSteps(view.state).length;
  if (!steps) return;
  waiting = { rev, steps, final: false };
  post({ type: "change", rev, steps, markdown: markdownOf(view.state) });
}

// Hands everything not yet confirmed to the application, which merges it whatever became of its
// text meanwhile; the page then holds it as agreed on until the application answers with the
// merged text. Returns the text sent, or null when there was nothing to send.
function sendFinal() {
  if (!view || doc < 0) return null;
  const steps = unconfirmedSteps(view.state);
  if (!steps.length) return null;
  const markdown = markdownOf(view.state);
  // "unanswered": the text holds the change still waiting for an answer.
  post({ type: "change", rev, steps: steps.length, markdown, final: true, unanswered: !!waiting });
  confirmed = view.state.doc;
  view.updateState(view.state.apply(receiveTransaction(view.state, steps, steps.map(() => pageClient))));
  waiting = { rev, steps: steps.length, final: true };
  return markdown;
}

// The application took the change waiting: its steps are confirmed, at revision `next`.
function accepted(number, from, steps, next) {
  if (number !== doc || !waiting || waiting.final || waiting.rev !== from || waiting.steps !== steps)
    return;
  const own = unconfirmedSteps(view.state).slice(0, steps);
  for (const step of own) confirmed = step.apply(confirmed).doc || confirmed;
  rev = next;
  waiting = null;
  commit(receiveTransaction(view.state, own, own.map(() => pageClient)));
  sendChange();
}

// The application did not take the change waiting, as its text had moved on: the text it moved to
// came first, and the steps were laid onto it; they go again. Refused with no new text, the page
// is out of step and hands its text over as final.
function rejected(number, from) {
  if (number !== doc || !waiting || waiting.final || waiting.rev !== from) return;
  waiting = null;
  if (rev !== from) sendChange();
  else sendFinal();
}

// The application's text moved on: the steps from the text agreed on to the new one are received
// as another's, and the page's own unconfirmed steps are laid onto them, the caret with them.
// Where a step of the page's own no longer fits (it typed into a paragraph the new text deleted),
// nothing typed is dropped: the page hands its text over as final, on the text it was made on,
// and the application merges it, keeping the user's line, and answers with the merged text.
function updated(number, next, markdown, answersFinal) {
  if (number !== doc || !view) return;
  // Until a final change is answered, the answer holds whatever came before it.
  if (waiting && waiting.final && !answersFinal) return;
  const parsed = parseDocument(String(markdown || ""));
  const tr = receiveDocument(view.state, confirmed, parsed.doc, hostClient);
  if (!tr) {
    sendFinal();
    return;
  }
  original = parsed.original;
  confirmed = parsed.doc;
  rev = next;
  if (answersFinal) waiting = null;
  commit(tr);
  sendChange();
}

function inputRulesOf(s) {
  const rules = smartQuotes.concat(ellipsis, emDash);
  rules.push(wrappingInputRule(/^\s*>\s$/, s.nodes.blockquote));
  rules.push(
    wrappingInputRule(
      /^(\d+)\.\s$/,
      s.nodes.ordered_list,
      (match) => ({ order: +match[1] }),
      (match, node) => node.childCount + node.attrs.order == +match[1],
    ),
  );
  rules.push(wrappingInputRule(/^\s*([-+*])\s$/, s.nodes.bullet_list, (m) => ({ bullet: m[1] })));
  rules.push(textblockTypeInputRule(/^```$/, s.nodes.code_block));
  rules.push(
    textblockTypeInputRule(/^(#{1,6})\s$/, s.nodes.heading, (match) => ({ level: match[1].length })),
  );
  return inputRules({ rules });
}

function keymapOf(s) {
  const keys = {
    "Mod-z": undo,
    "Shift-Mod-z": redo,
    "Mod-y": redo,
    "Mod-b": toggleMark(s.marks.strong),
    "Mod-i": toggleMark(s.marks.em),
    "Mod-`": toggleMark(s.marks.code),
    "Shift-Ctrl-8": wrapInList(s.nodes.bullet_list),
    "Shift-Ctrl-9": wrapInList(s.nodes.ordered_list),
    "Shift-Ctrl-0": setBlockType(s.nodes.paragraph),
    Enter: chainCommands(stayInCell, splitListItem(s.nodes.list_item)),
    "Mod-[": liftListItem(s.nodes.list_item),
    "Mod-]": sinkListItem(s.nodes.list_item),
    "Shift-Tab": liftListItem(s.nodes.list_item),
    Tab: sinkListItem(s.nodes.list_item),
    "Shift-Enter": chainCommands(exitCode, (state, dispatch) => {
      if (dispatch)
        dispatch(state.tr.replaceSelectionWith(s.nodes.hard_break.create()).scrollIntoView());
      return true;
    }),
  };
  return keymap(keys);
}

// A task item draws its box outside the editable text; a click ticks it.
class TaskItemView {
  constructor(node, view, getPos) {
    this.node = node;
    this.dom = document.createElement("li");
    if (node.attrs.checked !== null) {
      this.dom.className = "task";
      this.box = document.createElement("input");
      this.box.type = "checkbox";
      this.box.contentEditable = "false";
      this.box.checked = node.attrs.checked;
      this.box.disabled = !editable;
      this.box.addEventListener("mousedown", (event) => event.preventDefault());
      this.box.addEventListener("click", (event) => {
        event.preventDefault();
        if (!editable) return;
        const pos = getPos();
        if (pos === undefined) return;
        view.dispatch(
          view.state.tr.setNodeMarkup(pos, null, { ...this.node.attrs, checked: !this.node.attrs.checked }),
        );
      });
      this.dom.appendChild(this.box);
    }
    this.contentDOM = document.createElement("div");
    this.dom.appendChild(this.contentDOM);
  }
  update(node) {
    if (node.type !== this.node.type) return false;
    if ((node.attrs.checked === null) !== (this.node.attrs.checked === null)) return false;
    this.node = node;
    if (this.box) {
      this.box.checked = node.attrs.checked;
      this.box.disabled = !editable;
    }
    return true;
  }
  ignoreMutation(mutation) {
    return mutation.target === this.box || mutation.target === this.dom && mutation.type === "attributes";
  }
}

function reportCaret() {
  if (!view || !view.hasFocus()) return;
  try {
    const coords = view.coordsAtPos(view.state.selection.head);
    post({ type: "caret", top: coords.top + window.scrollY, bottom: coords.bottom + window.scrollY });
  } catch (e) {
    // A position without coordinates (an empty document being replaced) has no caret to show.
  }
}

function reportHeight() {
  const root = document.getElementById("editor");
  const height = Math.ceil(root.getBoundingClientRect().height);
  if (height !== lastHeight) {
    lastHeight = height;
    post({ type: "height", height });
  }
}

function stateFor(doc) {
  return EditorState.create({
    doc,
    selection: openingSelection(doc),
    plugins: [
      keepBlocksWhileTyping(),
      inputRulesOf(schema),
      keymapOf(schema),
      keymap(baseKeymap),
      history(),
      collab({ clientID: pageClient }),
      new Plugin({ props: { attributes: { spellcheck: "true" } } }),
    ],
  });
}

function linkAt(target) {
  const anchor = target && target.closest ? target.closest("a[href]") : null;
  return anchor ? anchor.getAttribute("href") : null;
}

function makeView() {
  view = new EditorView(document.getElementById("editor"), {
    state: stateFor(parseDocument("").doc),
    editable: () => editable,
    nodeViews: { list_item: (node, v, getPos) => new TaskItemView(node, v, getPos) },
    dispatchTransaction: commit,
    handleDOMEvents: {
      // Links open in the user's browser through the application; reading, a click opens them,
      // editing, a click with Ctrl does.
      click(v, event) {
        const href = linkAt(event.target);
        if (!href) return false;
        event.preventDefault();
        if (!editable || event.ctrlKey || event.metaKey) post({ type: "openLink", url: href });
        return true;
      },
      focus() {
        setTimeout(reportCaret, 0);
        return false;
      },
    },
  });
  new ResizeObserver(reportHeight).observe(document.getElementById("editor"));
}

window.veskoEditor = {
  setEditable(value) {
    editable = !!value;
    document.body.classList.toggle("readonly", !editable);
    if (view) view.setProps({ editable: () => editable });
  },
  // Replaces the whole document. The one it replaces first hands over what is not yet
  // confirmed, under its own number. `number` is the new document's number (kept when not given).
  setContent(markdown, number) {
    sendFinal();
    if (typeof number === "number" && number >= 0) doc = number;
    rev = 0;
    waiting = null;
    const parsed = parseDocument(String(markdown || ""));
    original = parsed.original;
    confirmed = parsed.doc;
    view.updateState(stateFor(parsed.doc));
    // Always reported after new content: it tells the host the document has been taken.
    lastHeight = -1;
    reportHeight();
  },
  // Hands over what is not yet confirmed now; returns the text sent, or null when all was.
  flush() {
    return sendFinal();
  },
  // The number of the document held.
  document() {
    return doc;
  },
  // For checks: the Markdown of the document as it stands.
  markdown() {
    return markdownOf(view.state);
  },
};

// Nothing else may open: no drops of outside files, no new windows.
document.addEventListener("dragover", (e) => e.preventDefault());
document.addEventListener("drop", (e) => {
  if (!view || !view.dom.contains(e.target)) e.preventDefault();
});

makeView();

function connect() {
  if (typeof QWebChannel === "undefined" || typeof qt === "undefined") return;
  new QWebChannel(qt.webChannelTransport, (channel) => {
    bridge = channel.objects.vesko;
    bridge.deliverContent.connect((markdown, value, number) => {
      window.veskoEditor.setEditable(value);
      window.veskoEditor.setContent(markdown, number);
    });
    bridge.deliverUpdate.connect(updated);
    bridge.deliverAccepted.connect(accepted);
    bridge.deliverRejected.connect(rejected);
    bridge.deliverEditable.connect((value) => window.veskoEditor.setEditable(value));
    bridge.deliverDark.connect((dark) => document.body.classList.toggle("dark", !!dark));
    // The last edit goes out as a final "change" first; "flushed" says nothing more is held back.
    bridge.flushRequested.connect(() => {
      window.veskoEditor.flush();
      post({ type: "flushed" });
    });
    post({ type: "ready" });
    reportHeight();
  });
}
connect();
