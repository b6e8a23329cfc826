// The note editor page. It shows one Markdown document at a time in a ProseMirror editor and talks
// to the application through the web channel object "vesko":
//   host → page: deliverContent(markdown, editable, doc), deliverEditable(editable),
//                deliverDark(dark), flushRequested();
//   page → host: post({type: "ready" | "change" | "height" | "caret" | "openLink" | "flushed",
//                doc, ...}).
// One page serves note after note: every document comes with a number ("doc"), and everything
// the page reports carries the number of the document it holds, so that the host writes an edit
// to the note it was made in even when it arrives after the next note went in.
// The Markdown arrives as a channel argument and is parsed here with HTML off, so nothing in a
// note is ever run or fetched.
import { EditorState, Plugin } from "prosemirror-state";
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

let bridge = null;
let editable = false;
let view = null;
// Whether the document was edited since the host last gave it; only edits are reported.
let edited = false;
// The text last reported in a "change" of the document held.
let reported = null;
// What the document held was read from: writing gives back unchanged whatever was not edited.
let original = null;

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

function reportChange(markdown) {
  reported = markdown;
  post({ type: "change", markdown });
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
    dispatchTransaction(tr) {
      const next = view.state.apply(tr);
      view.updateState(next);
      if (tr.docChanged) {
        edited = true;
        reportChange(markdownOf(next));
      }
      if (tr.docChanged || tr.selectionSet) reportCaret();
    },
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
  // Replaces the whole document. The one it replaces first reports an edit not yet reported,
  // under its own number. `number` is the new document's number (kept when not given).
  setContent(markdown, number) {
    if (edited) {
      const last = markdownOf(view.state);
      if (last !== reported) reportChange(last);
    }
    if (typeof number === "number" && number >= 0) doc = number;
    edited = false;
    reported = null;
    const parsed = parseDocument(String(markdown || ""));
    original = parsed.original;
    view.updateState(stateFor(parsed.doc));
    // Always reported after new content: it tells the host the document has been taken.
    lastHeight = -1;
    reportHeight();
  },
  // Reports the latest text now; returns it when the document was edited, else null.
  flush() {
    if (!edited) return null;
    const markdown = markdownOf(view.state);
    reportChange(markdown);
    return markdown;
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
    bridge.deliverEditable.connect((value) => window.veskoEditor.setEditable(value));
    bridge.deliverDark.connect((dark) => document.body.classList.toggle("dark", !!dark));
    // The last edit goes out as a "change" first; "flushed" says nothing more is held back.
    bridge.flushRequested.connect(() => {
      window.veskoEditor.flush();
      post({ type: "flushed" });
    });
    post({ type: "ready" });
    reportHeight();
  });
}
connect();
