// The page keeps what the user types while the application changes the text under it: the steps
// from the text agreed on to the application's new text touch only what changed, the letters
// typed meanwhile are laid onto them in place with the caret behind them, and what neither side
// touched is written back as it was. Letters typed where the new text has nothing are never
// dropped: the page keeps its text and hands it over for the application to merge. Run by ctest
// with node, over some notes of our own and the notes of the development service (the seed file
// given as the first argument).
//   node rebase_test.mjs <seed.json>
import { readFileSync } from "node:fs";
import { EditorState, TextSelection } from "prosemirror-state";
import { collab, receiveTransaction, sendableSteps } from "prosemirror-collab";
import { splitBlock } from "prosemirror-commands";
import { parseDocument, serializeDocument, schema } from "./markdown.mjs";
import { receiveDocument, stepsBetween } from "./rebase.mjs";

// Each case by name, and what went wrong in it.
const cases = new Map();
const begin = (name) => cases.set(name, cases.get(name) || []);
const fail = (name, message) => begin(name).get(name).push(message);
const show = (text) => JSON.stringify(text);

// A page holding `markdown` as agreed on.
function page(markdown) {
  const parsed = parseDocument(markdown);
  const state = EditorState.create({ doc: parsed.doc, plugins: [collab({ clientID: "page" })] });
  return { state, confirmed: parsed.doc, original: parsed.original };
}

// The position right after the first occurrence of `text` in the document.
function after(doc, text) {
  let found = -1;
  doc.descendants((node, pos) => {
    if (found >= 0) return false;
    if (node.isText) {
      const at = node.text.indexOf(text);
      if (at >= 0) found = pos + at + text.length;
    }
    return true;
  });
  if (found < 0) throw new Error("no " + show(text) + " in the document");
  return found;
}

// Types `letters` one by one at the caret, as the page does: each one its own step.
function type(p, letters) {
  for (const letter of letters) p.state = p.state.apply(p.state.tr.insertText(letter));
}

function caretAt(p, pos) {
  p.state = p.state.apply(p.state.tr.setSelection(TextSelection.create(p.state.doc, pos)));
}

// The application's new text arrives: what the page does with an update. `taken` is false where
// the page kept its own text instead, to hand it over.
function update(p, markdown) {
  const parsed = parseDocument(markdown);
  const steps = stepsBetween(p.confirmed, parsed.doc);
  let check = p.confirmed;
  for (const step of steps) check = step.apply(check).doc;
  const exact = !!check && check.eq(parsed.doc);
  const tr = receiveDocument(p.state, p.confirmed, parsed.doc, "host");
  if (!tr) return { taken: false, exact };
  p.state = p.state.apply(tr);
  p.confirmed = parsed.doc;
  p.original = parsed.original;
  return { taken: true, exact };
}

// The page hands its text over as its last word on the text agreed on: it holds it as agreed on
// until the application answers. Returns the text sent.
function handOver(p) {
  const sent = markdownOf(p);
  const steps = sendableSteps(p.state).steps;
  p.confirmed = p.state.doc;
  p.state = p.state.apply(receiveTransaction(p.state, steps, steps.map(() => "page")));
  return sent;
}

const markdownOf = (p) => serializeDocument(p.state.doc, p.original);
const pending = (p) => (sendableSteps(p.state) || { steps: [] }).steps.length;

// Each case: the text agreed on, where the caret is and what is typed there (not yet confirmed),
// the application's new text, and the text the page must then hold with the caret after the
// letters typed.
const table = [
  {
    name: "another device's line above",
    agreed: "# Notes\n\nTyped:",
    caretAfter: "Typed:",
    typed: " abc",
    incoming: "# Notes\n\nLine from the other device\n\nTyped:",
    expected: "# Notes\n\nLine from the other device\n\nTyped: abc",
  },
  {
    name: "another device's line at the end",
    agreed: "Agenda\n\nBudget",
    caretAfter: "Budget",
    typed: " approved",
    incoming: "Agenda\n\nBudget\n\nHiring",
    expected: "Agenda\n\nBudget approved\n\nHiring",
  },
  {
    name: "lines around the typing changed within one paragraph",
    agreed: "first line\nsecond line\nthird line",
    caretAfter: "second",
    typed: "XY",
    incoming: "first line, changed\nsecond line\nthird line, changed",
    expected: "first line, changed\nsecondXY line\nthird line, changed",
  },
  {
    name: "a box ticked elsewhere in the same list",
    agreed: "## Actions\n\n- [ ] Send deck\n- [ ] Book room",
    caretAfter: "Book room",
    typed: " 4",
    incoming: "## Actions\n\n- [x] Send deck\n- [ ] Book room",
    expected: "## Actions\n\n- [x] Send deck\n- [ ] Book room 4",
  },
  {
    name: "a block deleted above, the rest written as it was",
    agreed: "Title\n=====\n\nDraft line\n\n__strong__ and *em*\n\nEnd &amp; more",
    caretAfter: "End",
    typed: "!",
    incoming: "Title\n=====\n\n__strong__ and *em*\n\nEnd &amp; more",
    expected: "Title\n=====\n\n__strong__ and *em*\n\nEnd! &amp; more",
  },
  {
    name: "the same place changed on both sides",
    agreed: "Budget",
    caretAfter: "Budget",
    typed: "xyz",
    incoming: "Budget approved",
    expected: "Budget approvedxyz",
  },
  {
    name: "the merged text the same as the one agreed on",
    agreed: "One\n\nTwo",
    caretAfter: "One",
    typed: "1",
    incoming: "One\n\nTwo",
    expected: "One1\n\nTwo",
  },
  {
    name: "a line added inside a code block",
    agreed: "```\nlet a = 1\nlet b = 2\n```\n\nAfter",
    caretAfter: "After",
    typed: "!",
    incoming: "```\nlet a = 1\nlet z = 0\nlet b = 2\n```\n\nAfter",
    expected: "```\nlet a = 1\nlet z = 0\nlet b = 2\n```\n\nAfter!",
  },
  {
    name: "a table cell changed while typing in the next paragraph",
    agreed: "| a | b |\n|---|---|\n| 1 | 2 |\n\nNotes",
    caretAfter: "Notes",
    typed: " here",
    incoming: "| a | b |\n|---|---|\n| 1 | 3 |\n\nNotes",
    expected: "| a | b |\n|---|---|\n| 1 | 3 |\n\nNotes here",
  },
];

for (const c of table) {
  begin(c.name);
  const p = page(c.agreed);
  caretAt(p, after(p.state.doc, c.caretAfter));
  type(p, c.typed);
  const { taken, exact } = update(p, c.incoming);
  if (!taken) fail(c.name, "the new text was not taken");
  if (!exact) fail(c.name, "the steps do not give the new text's document");
  const got = markdownOf(p);
  if (got !== c.expected) fail(c.name, "got      " + show(got) + "\nexpected " + show(c.expected));
  const caret = p.state.selection.head;
  const letters = p.state.doc.textBetween(caret - c.typed.length, caret);
  if (letters !== c.typed) fail(c.name, "the caret is not after the letters typed: " + show(letters));
  if (pending(p) !== c.typed.length) fail(c.name, pending(p) + " steps left to send");
}

// Enter typed meanwhile: the paragraph split keeps both halves, and what follows is kept.
{
  begin("a paragraph split meanwhile");
  const p = page("Intro\n\nFish and chips");
  caretAt(p, after(p.state.doc, "Fish "));
  p.state = p.state.apply(p.state.tr); // no step
  splitBlock(p.state, (tr) => (p.state = p.state.apply(tr)));
  type(p, "x");
  update(p, "Intro\n\nOther device\n\nFish and chips");
  const got = markdownOf(p);
  if (got !== "Intro\n\nOther device\n\nFish \n\nxand chips")
    fail("a paragraph split meanwhile", show(got));
}

// Many updates while typing, one after another, each confirmed in between as the application
// does: every letter stays once, in order, and every line of the other side is there.
{
  begin("twenty updates");
  const p = page("# Log\n\nTyped:");
  caretAt(p, after(p.state.doc, "Typed:"));
  let text = "# Log\n\nTyped:";
  let typed = "";
  const alphabet = "abcdefghijklmnopqrstuvwxyz";
  for (let round = 0; round < 20; round++) {
    const letters = alphabet.slice(round % 20, (round % 20) + 5);
    type(p, letters);
    typed += letters;
    // The application has confirmed what came before; its new text has another line on top.
    text = text.replace("# Log\n\n", "# Log\n\nOther line " + round + "\n\n");
    if (!update(p, text).taken) fail("twenty updates", "round " + round + " not taken");
    // The page's text goes to the application, which takes it.
    const sendable = sendableSteps(p.state);
    if (sendable) {
      for (const step of sendable.steps) p.confirmed = step.apply(p.confirmed).doc;
      p.state = p.state.apply(receiveTransaction(p.state, sendable.steps, sendable.steps.map(() => "page")));
    }
    text = markdownOf(p);
  }
  const last = markdownOf(p);
  if (!last.endsWith("Typed:" + typed)) fail("twenty updates", "typed " + show(typed) + " but got " + show(last));
  for (let round = 0; round < 20; round++)
    if (!last.includes("Other line " + round + "\n")) fail("twenty updates", "line " + round + " lost: " + show(last));
}

// Where the new text deleted the place of what was typed and is not yet confirmed, the page
// takes nothing of it: it holds its own text, letters and caret, and hands that over on the text
// agreed on; the application's merge comes back as the answer, which the page takes with nothing
// left to send. Each case: the text agreed on, where the letters were typed (each a list of
// [after, letters]), the application's new text, and its answer to the text handed over.
const handOvers = [
  {
    name: "letters typed into a paragraph the update deletes",
    agreed: "One\n\nTwo\n\nThree",
    typing: [["Two", " more"]],
    incoming: "One\n\nThree",
    handed: "One\n\nTwo more\n\nThree",
    answer: "One\n\nTwo more\n\nThree",
  },
  {
    name: "a list item typed into, removed with a line added elsewhere",
    agreed: "## Actions\n\n- [ ] Send deck\n- [ ] Book room",
    typing: [["Book room", " 4"]],
    incoming: "## Actions\n\n- [ ] Send deck\n\nOther device",
    handed: "## Actions\n\n- [ ] Send deck\n- [ ] Book room 4",
    answer: "## Actions\n\n- [ ] Send deck\n- [ ] Book room 4\n\nOther device",
  },
  {
    name: "letters typed in two places, one of them deleted",
    agreed: "Alpha\n\nBeta\n\nGamma",
    typing: [["Alpha", "1"], ["Beta", "2"]],
    incoming: "Alpha\n\nGamma",
    handed: "Alpha1\n\nBeta2\n\nGamma",
    answer: "Alpha1\n\nBeta2\n\nGamma",
  },
];

for (const c of handOvers) {
  begin(c.name);
  const p = page(c.agreed);
  for (const [where, letters] of c.typing) {
    caretAt(p, after(p.state.doc, where));
    type(p, letters);
  }
  const caret = p.state.selection.head;
  const { taken } = update(p, c.incoming);
  if (taken) {
    fail(c.name, "the new text was taken: the page holds " + show(markdownOf(p)));
    continue;
  }
  if (p.state.selection.head !== caret) fail(c.name, "the caret moved");
  const handed = handOver(p);
  if (handed !== c.handed) fail(c.name, "handed over " + show(handed) + "\nexpected    " + show(c.handed));
  if (pending(p)) fail(c.name, pending(p) + " steps left to send after handing over");
  if (!update(p, c.answer).taken) fail(c.name, "the answer was not taken");
  if (markdownOf(p) !== c.answer) fail(c.name, "after the answer the page holds " + show(markdownOf(p)));
  if (pending(p)) fail(c.name, pending(p) + " steps left to send after the answer");
  type(p, "!");
  if (pending(p) !== 1) fail(c.name, "typing after the answer leaves " + pending(p) + " steps to send");
}

// Over the development service's notes: a letter typed at the end of any text block survives a
// block deleted or a paragraph added anywhere else, and the steps give exactly the new document.
function bare(node) {
  if (node.isText) return node;
  const attrs = { ...node.attrs };
  if ("origin" in attrs) attrs.origin = null;
  const children = [];
  node.forEach((child) => children.push(bare(child)));
  return node.type.create(attrs, children, node.marks);
}

function textblockEnds(doc) {
  const ends = [];
  doc.forEach((block, offset, index) => {
    block.descendants((node, pos) => {
      if (node.isTextblock && node.type.spec.code !== true) ends.push({ index, pos: offset + 1 + pos + 1 + node.content.size });
    });
    if (block.isTextblock && block.type.spec.code !== true) ends.push({ index, pos: offset + 1 + block.content.size });
  });
  return ends;
}

function seedCheck(name, markdown) {
  const agreed = parseDocument(markdown);
  const blocks = agreed.doc.childCount;
  if (blocks < 2) return;
  const ends = textblockEnds(agreed.doc).filter((_, i) => i % 3 === 0).slice(0, 12);
  for (const end of ends) {
    for (let other = 0; other < blocks; other++) {
      if (other === end.index) continue;
      for (const change of ["delete", "insert"]) {
        let start = 0;
        for (let i = 0; i < other; i++) start += agreed.doc.child(i).nodeSize;
        const state = EditorState.create({ doc: agreed.doc });
        const remoteTr =
          change === "delete"
            ? state.tr.delete(start, start + agreed.doc.child(other).nodeSize)
            : state.tr.insert(start, schema.node("paragraph", null, [schema.text("Inserted elsewhere")]));
        const incoming = serializeDocument(remoteTr.doc, agreed.original);
        const p = page(markdown);
        caretAt(p, end.pos);
        type(p, "Q");
        const { taken, exact } = update(p, incoming);
        const label = name + " " + change + " block " + other + ", typing in block " + end.index;
        begin(label);
        if (!taken) fail(label, "the new text was not taken");
        if (!exact) fail(label, "the steps do not give the new text's document");
        // What the page must hold: the new document with the letter where it was typed.
        const typedFirst = EditorState.create({ doc: agreed.doc }).tr.insertText("Q", end.pos);
        const expected =
          change === "delete"
            ? typedFirst.delete(typedFirst.mapping.map(start), typedFirst.mapping.map(start + agreed.doc.child(other).nodeSize))
            : typedFirst.insert(typedFirst.mapping.map(start, -1), schema.node("paragraph", null, [schema.text("Inserted elsewhere")]));
        if (!bare(p.state.doc).eq(bare(expected.doc)) && parseDocument(incoming).doc.childCount === remoteTr.doc.childCount)
          fail(label, "got " + show(markdownOf(p)));
        const written = markdownOf(p);
        if (written.split("Q").length - 1 !== (markdown.split("Q").length - 1) + 1)
          fail(label, "the letter is not there once: " + show(written));
      }
    }
  }
}

const seedPath = process.argv[2];
if (seedPath) {
  const seed = JSON.parse(readFileSync(seedPath, "utf8"));
  for (const note of seed.notes) {
    if (note.content) seedCheck("seed " + note.id + " content", note.content);
    for (const summary of note.summaries || [])
      if (summary.content) seedCheck("seed " + note.id + " " + summary.id, summary.content);
  }
} else {
  fail("seed", "no seed file given");
}

const failed = [...cases].filter(([, messages]) => messages.length);
for (const [name, messages] of failed.slice(0, 40)) console.log("FAIL " + name + "\n" + messages.join("\n"));
console.log(`${cases.size - failed.length} passed, ${failed.length} failed`);
process.exit(failed.length ? 1 : 0);
