// Where the caret goes in a note, and what typing may replace. Shared by the page and its tests.
//
// A raw block (source the editor has no node for: a link reference definition, an HTML block)
// and a rule hold no text, so the caret cannot stand in them: ProseMirror selects them whole,
// and a letter typed over such a selection would replace the block. A definition the links of
// the note rely on went that way without the user ever choosing it. So a document opens with the
// caret in its first text, and a letter typed over a whole raw block or rule goes into a new
// paragraph right after it; the block itself goes only by deleting it.
import { NodeSelection, Plugin, Selection, TextSelection } from "prosemirror-state";

const keptWhole = new Set(["raw_block", "horizontal_rule"]);

// The selection a document opens with: the start of its first text. A document without any
// text opens with its first block selected, which typing then leaves in place.
export function openingSelection(doc) {
  return Selection.findFrom(doc.resolve(0), 1, true) || Selection.atStart(doc);
}

// `text` typed over the range from…to: when that is a whole raw block or rule, the transaction
// that puts the text into a new paragraph after it with the caret behind the text; else null,
// and the editor types as it always does.
export function typedBesideBlock(state, from, to, text) {
  const selection = state.selection;
  if (!(selection instanceof NodeSelection) || !keptWhole.has(selection.node.type.name)) return null;
  if (from !== selection.from || to !== selection.to) return null;
  const paragraph = state.schema.nodes.paragraph;
  const $after = state.doc.resolve(selection.to);
  const index = $after.index();
  if (!$after.parent.canReplaceWith(index, index, paragraph)) return null;
  const tr = state.tr.insert(selection.to, paragraph.create(null, text ? state.schema.text(text) : null));
  tr.setSelection(TextSelection.create(tr.doc, selection.to + 1 + text.length));
  return tr.scrollIntoView();
}

// Types as `typedBesideBlock` says, for the editor view.
export function keepBlocksWhileTyping() {
  return new Plugin({
    props: {
      handleTextInput(view, from, to, text) {
        const tr = typedBesideBlock(view.state, from, to, text);
        if (!tr) return false;
        view.dispatch(tr);
        return true;
      },
    },
  });
}
