// The note's Markdown dialect and its lossless round trip. Shared by the page and its tests.
//
// Reading: CommonMark with the GFM tables and strikethrough, task list items ("- [ ] ",
// "- [x] "), soft line breaks kept as line breaks, and raw HTML kept as text (never an element).
// Whatever has no node of its own (an HTML block, a link reference definition, a block the
// schema cannot hold) becomes a raw block that shows its source and gives it back unchanged.
//
// Writing: a note is only ever rewritten where it was edited. Every top-level block remembers
// the exact source it was read from, with the blank lines around it; a block left alone is
// written back as that source, byte for byte. A block that was edited is written afresh and the
// difference between the fresh writing of the original block and of the edited one is laid onto
// the original source, so that the way the user wrote the rest of that block (an underlined
// heading, "__strong__", entities, indentation) stays as it was too; a block split in two is
// laid onto its source as one. What comes of that is read back: where it would say something
// else than the edited block, the block is written afresh, keeping the source's writing only
// away from the edit (the other items of a list). Written afresh, a block shows what it held:
// a tight list stays tight and its items keep their blocks; a block beside it that would run
// into it is written afresh as well.
import MarkdownIt from "markdown-it";
import { Fragment, Schema } from "prosemirror-model";
import {
  schema as baseSchema,
  defaultMarkdownParser,
  defaultMarkdownSerializer,
  MarkdownParser,
  MarkdownSerializer,
  MarkdownSerializerState,
} from "prosemirror-markdown";
import { diffChars, diffWordsWithSpace } from "diff";

// Top-level blocks carry the number of the block of the source they were read from.
const origin = { origin: { default: null } };
const withOrigin = (spec) => ({ ...spec, attrs: { ...(spec.attrs || {}), ...origin } });

let nodes = baseSchema.spec.nodes
  .update("list_item", {
    content: "paragraph block*",
    defining: true,
    // null: a plain item; true or false: a task item, ticked or not.
    attrs: { checked: { default: null } },
    parseDOM: [
      {
        tag: "li",
        getAttrs: (dom) => {
          const value = dom.getAttribute("data-checked");
          return { checked: value === null ? null : value === "true" };
        },
      },
    ],
    toDOM: (node) => [
      "li",
      node.attrs.checked === null ? {} : { "data-checked": node.attrs.checked ? "true" : "false" },
      0,
    ],
  })
  .update("bullet_list", {
    content: "list_item+",
    group: "block",
    attrs: { tight: { default: false }, bullet: { default: "-" } },
    parseDOM: [{ tag: "ul", getAttrs: (dom) => ({ tight: dom.hasAttribute("data-tight") }) }],
    toDOM: (node) => ["ul", { "data-tight": node.attrs.tight ? "true" : null }, 0],
  })
  .update("image", {
    inline: true,
    attrs: { src: {}, alt: { default: null }, title: { default: null } },
    group: "inline",
    draggable: true,
    // A note is shared text: its pictures are never fetched. The picture keeps its place in the
    // Markdown and shows as its description.
    toDOM: (node) => [
      "span",
      { class: "md-image", title: node.attrs.src },
      "🖼 " + (node.attrs.alt || node.attrs.src || ""),
    ],
    parseDOM: [],
  })
  .addToEnd("table", {
    content: "table_row+",
    group: "block",
    isolating: true,
    toDOM: () => ["table", ["tbody", 0]],
    parseDOM: [{ tag: "table" }],
  })
  .addToEnd("table_row", {
    content: "table_cell+",
    toDOM: () => ["tr", 0],
    parseDOM: [{ tag: "tr" }],
  })
  .addToEnd("table_cell", {
    content: "inline*",
    isolating: true,
    attrs: { header: { default: false }, align: { default: null } },
    toDOM: (node) => [
      node.attrs.header ? "th" : "td",
      node.attrs.align ? { style: "text-align: " + node.attrs.align } : {},
      0,
    ],
    parseDOM: [
      { tag: "th", getAttrs: () => ({ header: true }) },
      { tag: "td", getAttrs: () => ({ header: false }) },
    ],
  })
  // Source the editor has no node for: shown as it is written, never as markup, and written
  // back unchanged. It can be deleted as a whole but not edited.
  .addToEnd("raw_block", {
    group: "block",
    atom: true,
    selectable: true,
    attrs: { text: { default: "" } },
    toDOM: (node) => ["pre", { class: "md-raw", contenteditable: "false" }, node.attrs.text],
    parseDOM: [{ tag: "pre.md-raw", getAttrs: (dom) => ({ text: dom.textContent }) }],
  });
for (const name of [
  "paragraph",
  "blockquote",
  "horizontal_rule",
  "heading",
  "code_block",
  "ordered_list",
  "bullet_list",
  "table",
  "raw_block",
]) {
  nodes = nodes.update(name, withOrigin(nodes.get(name)));
}

const marks = baseSchema.spec.marks.addToEnd("strikethrough", {
  parseDOM: [{ tag: "s" }, { tag: "del" }],
  toDOM: () => ["s", 0],
});

export const schema = new Schema({ nodes, marks });

// Marks list items that begin with "[ ] " or "[x] " as tasks and takes the box off their text.
function taskLists(md) {
  md.core.ruler.after("inline", "vesko_task_lists", (state) => {
    const tokens = state.tokens;
    for (let i = 0; i + 2 < tokens.length; i++) {
      if (tokens[i].type !== "list_item_open") continue;
      const paragraph = tokens[i + 1];
      const inline = tokens[i + 2];
      if (paragraph.type !== "paragraph_open" || inline.type !== "inline") continue;
      const match = /^\[([ xX])\](?: |$)/.exec(inline.content);
      if (!match) continue;
      const first = inline.children && inline.children[0];
      if (!first || first.type !== "text" || !first.content.startsWith(match[0])) continue;
      tokens[i].attrSet("checked", match[1] === " " ? "false" : "true");
      inline.content = inline.content.slice(match[0].length);
      first.content = first.content.slice(match[0].length);
    }
  });
}

// HTML is read so that its blocks are known as such, and then kept as text.
const tokenizer = MarkdownIt("commonmark", { html: true, linkify: false })
  .enable(["table", "strikethrough"])
  .use(taskLists);

function alignOf(token) {
  const style = token.attrGet("style") || "";
  const match = /text-align:\s*(left|right|center)/.exec(style);
  return match ? match[1] : null;
}

// Whether a list is tight, from how markdown-it shows the paragraphs of its own items (those of
// a nested list say nothing of it). A list with none shows the same either way, and is taken as
// tight: a letter typed into one of its empty items then stays a tight item's text.
function listIsTight(tokens, i) {
  const level = tokens[i].level;
  for (let j = i + 1; j < tokens.length; j++) {
    const token = tokens[j];
    if (token.level === level && token.nesting === -1) break;
    if (token.type === "paragraph_open" && token.level === level + 2) return token.hidden;
  }
  return true;
}

const tokenSpecs = {
  ...defaultMarkdownParser.tokens,
  list_item: {
    block: "list_item",
    getAttrs: (tok) => {
      const checked = tok.attrGet("checked");
      return { checked: checked === null ? null : checked === "true" };
    },
  },
  bullet_list: {
    block: "bullet_list",
    getAttrs: (tok, tokens, i) => ({ tight: listIsTight(tokens, i), bullet: tok.markup || "-" }),
  },
  ordered_list: {
    block: "ordered_list",
    getAttrs: (tok, tokens, i) => ({ order: +tok.attrGet("start") || 1, tight: listIsTight(tokens, i) }),
  },
  table: { block: "table" },
  thead: { ignore: true },
  tbody: { ignore: true },
  tr: { block: "table_row" },
  th: { block: "table_cell", getAttrs: (tok) => ({ header: true, align: alignOf(tok) }) },
  td: { block: "table_cell", getAttrs: (tok) => ({ header: false, align: alignOf(tok) }) },
  s: { mark: "strikethrough" },
  html_block: { node: "raw_block", getAttrs: (tok) => ({ text: tok.content.replace(/\n$/, "") }) },
};

// Turns a list of markdown-it tokens into document content.
const tokenParser = new MarkdownParser(schema, null, tokenSpecs);
tokenParser.tokenHandlers.softbreak = (state) => state.addText("\n");
tokenParser.tokenHandlers.html_inline = (state, tok) => state.addText(tok.content);

function nodesOf(tokens) {
  tokenParser.tokenizer = { parse: () => tokens };
  return tokenParser.parse("");
}

function cellMarkdown(cell) {
  const text = serializer.serialize(schema.node("doc", null, [schema.node("paragraph", null, cell.content)]));
  return text.replace(/\n/g, " ").replace(/(^|[^\\])\|/g, "$1\\|");
}

function alignMarker(align) {
  if (align === "left") return ":---";
  if (align === "right") return "---:";
  if (align === "center") return ":---:";
  return "---";
}

// The text block with the marks of each piece in the order they are to be opened: a mark that
// goes on further outside one that ends sooner. In the schema's order an emphasis opens before a
// link, and a link whose first word is emphasised would be cut in two ("*[foo](u)*[ bar](u)").
// Code holds no other mark and stays innermost.
function marksInOpeningOrder(node) {
  const children = [];
  node.forEach((child) => children.push(child));
  const reach = (mark, i) => {
    if (serializer.marks[mark.type.name].escape === false) return -1;
    let end = i;
    while (end + 1 < children.length && mark.isInSet(children[end + 1].marks)) end++;
    return end;
  };
  let changed = false;
  const ordered = children.map((child, i) => {
    if (child.marks.length < 2) return child;
    const marks = child.marks
      .map((mark, rank) => ({ mark, rank, reach: reach(mark, i) }))
      .sort((a, b) => b.reach - a.reach || a.rank - b.rank)
      .map((entry) => entry.mark);
    if (marks.every((mark, k) => mark === child.marks[k])) return child;
    changed = true;
    return child.mark(marks);
  });
  return changed ? node.copy(Fragment.fromArray(ordered)) : node;
}

// Whether the blocks `index` - 1 and `index` of a tight list's item may stand on lines next to
// each other: a blank line between them would make the whole list loose, but without one some
// pairs run together (a paragraph and the paragraph or indented lines after it). Kept for each
// item, as nodes never change: a nested item is asked again each time an outer one is.
const itemJoins = new WeakMap();
function joinsInTightItem(item, index) {
  if (!itemJoins.has(item)) itemJoins.set(item, new Map());
  const known = itemJoins.get(item);
  if (!known.has(index)) known.set(index, readsJoined(item, index));
  return known.get(index);
}

function readsJoined(item, index) {
  const written = (...indices) => {
    const state = new MarkdownSerializerState(serializer.nodes, serializer.marks, serializer.options);
    state.inTightList = true;
    indices.forEach((i, k) => {
      if (k > 0) state.flushClose(1);
      state.render(item.child(i), item, i);
    });
    return state.out;
  };
  return readsAsParts(written(index - 1, index), [written(index - 1), written(index)]) === true;
}

export const serializer = new MarkdownSerializer(
  {
    ...defaultMarkdownSerializer.nodes,
    paragraph(state, node) {
      state.renderInline(marksInOpeningOrder(node));
      state.closeBlock(node);
    },
    heading(state, node) {
      state.write(state.repeat("#", node.attrs.level) + " ");
      state.renderInline(marksInOpeningOrder(node), false);
      state.closeBlock(node);
    },
    horizontal_rule(state, node, parent, index) {
      // Right under an item's paragraph "---" would underline it as a heading.
      const underParagraph = parent && parent.type.name === "list_item" && index > 0
        && parent.child(index - 1).type.name === "paragraph";
      state.write(underParagraph ? "***" : "---");
      state.closeBlock(node);
    },
    bullet_list(state, node) {
      state.renderList(node, "  ", () => (node.attrs.bullet || "-") + " ");
    },
    list_item(state, node) {
      const task = node.attrs.checked !== null;
      if (task) state.write(node.attrs.checked ? "[x] " : "[ ] ");
      node.forEach((child, _, i) => {
        // An item whose first block is not a paragraph holds an empty one. Its marker stands
        // alone on its line and the block follows on the next: after "- " and a blank line the
        // item would end there, and its block would fall out of the list.
        const emptyParagraph = child.type.name === "paragraph" && child.content.size === 0;
        if (i === 0 && !task && node.childCount > 1 && emptyParagraph) {
          state.out = state.out.replace(/[ \t]+$/, "") + "\n";
          return;
        }
        if (i > 0 && state.closed && state.inTightList) {
          if (joinsInTightItem(node, i)) state.flushClose(1);
          // Else a blank line, before a list too (one whose first item is a lone "-" would
          // underline the paragraph above); two lists of one kind are kept apart by the list's
          // own writing.
          else if (state.closed.type !== child.type) state.flushClose(2);
        }
        state.render(child, node, i);
      });
    },
    code_block(state, node) {
      const backticks = node.textContent.match(/`{3,}/gm);
      const fence = backticks ? backticks.sort().slice(-1)[0] + "`" : "```";
      state.write(fence + (node.attrs.params || "") + "\n");
      // An empty block is the two fences alone, not a blank line between them.
      if (node.textContent) {
        state.text(node.textContent, false);
        state.write("\n");
      }
      state.write(fence);
      state.closeBlock(node);
    },
    table(state, node) {
      const rows = [];
      node.forEach((row) => {
        const cells = [];
        row.forEach((cell) => cells.push(cellMarkdown(cell)));
        rows.push(cells);
      });
      const aligns = [];
      node.firstChild.forEach((cell) => aligns.push(alignMarker(cell.attrs.align)));
      const line = (cells) => "| " + cells.join(" | ") + " |";
      const lines = [line(rows[0]), line(aligns)];
      for (const row of rows.slice(1)) lines.push(line(row));
      state.text(lines.join("\n"), false);
      state.closeBlock(node);
    },
    table_row() {},
    table_cell() {},
    raw_block(state, node) {
      state.text(node.attrs.text, false);
      state.closeBlock(node);
    },
  },
  {
    ...defaultMarkdownSerializer.marks,
    strikethrough: { open: "~~", close: "~~", mixable: true, expelEnclosingWhitespace: true },
  },
  { tightLists: true },
);

// ---- Reading ----

// The source cut into lines as markdown-it counts them.
function linesOf(source) {
  const starts = [0];
  const ends = [];
  const breaks = /\r\n?|\n/g;
  let match;
  while ((match = breaks.exec(source))) {
    ends.push(match.index);
    starts.push(match.index + match[0].length);
  }
  ends.push(source.length);
  return { starts, ends, count: starts.length };
}

const isBlank = (source, lines, i) => /^[ \t]*$/.test(source.slice(lines.starts[i], lines.ends[i]));

// The top-level blocks of the source in order, each with its line span: the groups of tokens
// markdown-it made at the top, and the runs of lines it made none of.
function piecesOf(source, tokens, lines) {
  const groups = [];
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.level !== 0 || !token.map) continue;
    let end = i;
    if (token.nesting === 1) {
      let depth = 0;
      for (end = i; end < tokens.length; end++) {
        depth += tokens[end].nesting;
        if (depth === 0) break;
      }
    }
    groups.push({ from: token.map[0], to: token.map[1], tokens: tokens.slice(i, end + 1) });
    i = end;
  }
  const pieces = [];
  let line = 0;
  const uncovered = (from, to) => {
    let start = -1;
    for (let i = from; i <= to; i++) {
      const blank = i === to || isBlank(source, lines, i);
      if (!blank && start < 0) start = i;
      if (blank && start >= 0) {
        pieces.push({ from: start, to: i, tokens: null });
        start = -1;
      }
    }
  };
  for (const group of groups) {
    if (group.from < line) continue; // never happens with markdown-it's maps; kept safe
    uncovered(line, group.from);
    let to = Math.min(group.to, lines.count);
    while (to > group.from + 1 && isBlank(source, lines, to - 1)) to--;
    pieces.push({ from: group.from, to, tokens: group.tokens });
    line = Math.max(group.to, to);
  }
  uncovered(line, lines.count);
  return pieces;
}

// Whether the node has a text block with nothing in it, where its source may hold something
// that has no node.
function hasEmptyTextblock(node) {
  let empty = false;
  node.descendants((child) => {
    empty = empty || (child.isTextblock && child.content.size === 0);
    return !empty;
  });
  return empty;
}

function holdsDefinition(src) {
  const env = {};
  tokenizer.parse(src, env);
  return !!env.references && Object.keys(env.references).length > 0;
}

// The node of one top-level piece, or a raw block of its source when the tokens make anything
// but exactly one node, or when a link reference definition stands inside it (in a quote, in a
// list item): the definition has no node, and the block would show empty where it stands and
// lose it once edited.
function nodeOf(piece, src, number) {
  let node = null;
  if (piece.tokens && piece.tokens[0].type !== "html_block") {
    try {
      const doc = nodesOf(piece.tokens);
      if (doc.childCount === 1) node = doc.firstChild;
    } catch (error) {
      node = null;
    }
  }
  if (node && hasEmptyTextblock(node) && holdsDefinition(src)) node = null;
  if (!node) return schema.nodes.raw_block.create({ text: src, origin: number });
  return node.type.create({ ...node.attrs, origin: number }, node.content, node.marks);
}

// Reads a note's Markdown. `original` is what writing needs to give back what was not edited.
export function parseDocument(text) {
  const source = String(text || "");
  const env = {};
  const tokens = tokenizer.parse(source, env);
  const lines = linesOf(source);
  const pieces = piecesOf(source, tokens, lines);
  const blocks = [];
  let previousEnd = 0;
  for (const piece of pieces) {
    const start = lines.starts[piece.from];
    const end = lines.ends[piece.to - 1];
    const src = source.slice(start, end);
    const before = source.slice(previousEnd, start);
    blocks.push({ node: nodeOf(piece, src, blocks.length), src, before });
    previousEnd = end;
  }
  const lead = blocks.length ? blocks[0].before : "";
  const trail = source.slice(previousEnd);
  const children = blocks.map((block) => block.node);
  const doc = children.length
    ? schema.topNodeType.create(null, children)
    : schema.topNodeType.createAndFill();
  return { doc, original: { source, blocks, lead, trail, references: env.references || {} } };
}

export function parseMarkdown(text) {
  return parseDocument(text).doc;
}

// ---- Writing ----

// The edits that turn `from` into `to`, as replaced ranges of `from`; null when the two are too
// far apart to say.
function editsBetween(from, to, byWords = false) {
  const options = { maxEditLength: 4000 };
  const changes = byWords ? diffWordsWithSpace(from, to, options) : diffChars(from, to, options);
  if (!changes) return null;
  const edits = [];
  let at = 0;
  let current = null;
  for (const change of changes) {
    if (change.added) {
      if (current && current.end === at) current.text += change.value;
      else edits.push((current = { start: at, end: at, text: change.value }));
    } else if (change.removed) {
      if (current && current.end === at) current.end += change.value.length;
      else edits.push((current = { start: at, end: at + change.value.length, text: "" }));
      at += change.value.length;
    } else {
      at += change.value.length;
      current = null;
    }
  }
  return edits;
}

// Whether edit `a` comes wholly before edit `b`; null when both insert at the same place.
function comesBefore(a, b) {
  if (a.end < b.start) return true;
  if (a.end === b.start) return a.start === a.end && b.start === b.end ? null : true;
  return false;
}

const overlaps = (a, b) => comesBefore(a, b) === false && comesBefore(b, a) === false;

// A diff may place an insertion or a deletion anywhere along a run of equal characters ("x\n"
// after "\n" is "\nx" before it). Where the user's edit overlaps one of the source's, the same
// edit shifted along such a run may not.
function slid(edit, base, others) {
  const fits = (candidate) => !others.some((other) => overlaps(candidate, other));
  if (edit.start === edit.end && edit.text) {
    for (const step of [-1, 1]) {
      let candidate = { ...edit };
      for (;;) {
        const p = candidate.start;
        const text = candidate.text;
        if (step < 0 && p > 0 && base[p - 1] === text[text.length - 1])
          candidate = { start: p - 1, end: p - 1, text: base[p - 1] + text.slice(0, -1) };
        else if (step > 0 && p < base.length && base[p] === text[0])
          candidate = { start: p + 1, end: p + 1, text: text.slice(1) + base[p] };
        else break;
        if (fits(candidate)) return candidate;
      }
    }
  } else if (!edit.text) {
    for (const step of [-1, 1]) {
      let candidate = { ...edit };
      for (;;) {
        const { start, end } = candidate;
        if (step < 0 && start > 0 && base[start - 1] === base[end - 1])
          candidate = { start: start - 1, end: end - 1, text: "" };
        else if (step > 0 && end < base.length && base[start] === base[end])
          candidate = { start: start + 1, end: end + 1, text: "" };
        else break;
        if (fits(candidate)) return candidate;
      }
    }
  }
  return null;
}

const sameEdit = (a, b) => a.start === b.start && a.end === b.end && a.text === b.text;

// Both lists of edits applied to `base`, or null where they overlap. Where both insert at one
// place, the user's text goes inside the source's markup; `sourceFirst` puts it after the
// source's insertion instead (a letter typed after a code span whose backticks the source
// writes differently).
function applyBoth(base, fromSource, fromUserGiven, sourceFirst = false) {
  // The user's edits that the source's writing already holds (an escape the edit made needless,
  // as the source never had it) are the source's own; the others find a place of their own.
  const fromUser = [];
  const pieces = [];
  for (const edit of fromUserGiven) {
    if (fromSource.some((other) => sameEdit(other, edit))) continue;
    if (edit.start === edit.end || !edit.text) {
      pieces.push(edit);
      continue;
    }
    // A replacement is a deletion with an insertion before it; each finds its own place.
    pieces.push({ start: edit.start, end: edit.start, text: edit.text });
    pieces.push({ start: edit.start, end: edit.end, text: "" });
  }
  const within = (edit, other) => other.start <= edit.start && edit.end <= other.end;
  for (const edit of pieces) {
    if (fromSource.some((other) => sameEdit(other, edit))) continue;
    // An escape the edit made needless, where the source has none to remove.
    if (!edit.text && /^\\+$/.test(base.slice(edit.start, edit.end))
        && fromSource.some((other) => other.start < other.end && within(edit, other)))
      continue;
    if (!fromSource.some((other) => overlaps(edit, other))) {
      fromUser.push(edit);
      continue;
    }
    const moved = slid(edit, base, fromSource);
    if (!moved) return null;
    fromUser.push(moved);
  }
  fromUser.sort((a, b) => a.start - b.start || a.end - b.end);
  const ordered = [];
  let i = 0;
  let j = 0;
  while (i < fromSource.length || j < fromUser.length) {
    const a = fromSource[i];
    const b = fromUser[j];
    if (!b) {
      ordered.push(a);
      i++;
      continue;
    }
    if (!a) {
      ordered.push(b);
      j++;
      continue;
    }
    const aFirst = comesBefore(a, b);
    if (aFirst === null) {
      // Both insert at one place: the source's markup opens a line (indentation, a quote's
      // marker) and closes a block (an underline, closing hashes, trailing spaces); the user's
      // text goes inside, unless it is whole lines put in before the line.
      const lineStart = a.start === 0 || base[a.start - 1] === "\n";
      if (sourceFirst || (lineStart && !b.text.endsWith("\n"))) {
        ordered.push(a);
        i++;
      } else {
        ordered.push(b);
        j++;
      }
    } else if (aFirst) {
      ordered.push(a);
      i++;
    } else if (comesBefore(b, a)) {
      ordered.push(b);
      j++;
    } else {
      return null;
    }
  }
  let out = "";
  let at = 0;
  for (const edit of ordered) {
    out += base.slice(at, edit.start) + edit.text;
    at = edit.end;
  }
  return out + base.slice(at);
}

function fresh(node) {
  return serializer.serialize(schema.topNodeType.create(null, [node])).replace(/\n+$/, "");
}

// What `text` reads as, with the link reference definitions of the whole note; null when it
// cannot be read.
function readBack(text, references) {
  try {
    return nodesOf(tokenizer.parse(text, { references: { ...references } }));
  } catch (error) {
    return null;
  }
}

// Whether the Markdown `whole` reads as its `parts` do each alone, one after the other; null
// when one of them cannot be read.
function readsAsParts(whole, parts, references = {}) {
  // The blocks a text reads as: none for one that makes no tokens (a link reference definition),
  // where the parser would give an empty paragraph.
  const blocksOf = (text) => {
    try {
      const tokens = tokenizer.parse(text, { references: { ...references } });
      const blocks = [];
      if (tokens.length) nodesOf(tokens).forEach((child) => blocks.push(child));
      return blocks;
    } catch (error) {
      return null;
    }
  };
  const joined = blocksOf(whole);
  const apart = parts.map(blocksOf);
  if (!joined || apart.some((blocks) => !blocks)) return null;
  const expected = apart.flat();
  return joined.length === expected.length && expected.every((child, i) => child.eq(joined[i]));
}

// The edited block written onto the source of the block it was read from. `nodes` are what the
// block became: itself edited, or the pieces it was split into (a paragraph broken in two).
function rebased(block, nodes, references) {
  if (block.fresh === undefined) {
    block.fresh = fresh(block.node);
    block.toSource = block.fresh === block.src ? [] : editsBetween(block.fresh, block.src);
  }
  const edited = nodes.map(fresh).join("\n\n");
  const byUser = editsBetween(block.fresh, edited);
  if (!byUser) return edited;
  // The source's way of writing laid onto the edit must not change what the text says (an
  // underscore closing emphasis right before a letter closes nothing): it must read as the
  // edited block does, or as its fresh writing does (which drops what Markdown cannot say, such
  // as a space at the end of a paragraph). Where no way of laying it on says the same, the
  // edit is written afresh.
  const wanted = nodes.map(plain);
  let freshReading;
  const saysTheSame = (merged) => {
    const got = readBack(merged, references);
    if (!got) return false;
    if (got.childCount === wanted.length && wanted.every((node, i) => node.eq(plain(got.child(i))))) return true;
    if (freshReading === undefined) freshReading = readBack(edited, references);
    return !!freshReading && plain(got).eq(plain(freshReading));
  };
  for (const merged of mergings(block, byUser)) {
    if (merged !== null && merged !== edited && saysTheSame(merged)) return merged;
  }
  // Else the source's writing is kept away from the edit: where the way an edited list item was
  // written cannot hold the edit (indented code under an item's new text would run on as that
  // text), that item is written afresh and the others as they were.
  const away = awayFromEdits(block.toSource, byUser, block.fresh);
  const merged = away && applyBoth(block.fresh, away, byUser);
  if (merged && merged !== edited && saysTheSame(merged)) return merged;
  return edited;
}

// The ways of laying the user's edits onto the source's writing, the likeliest first; null for
// one where they overlap.
function* mergings(block, byUser) {
  const base = block.fresh;
  const sources = [
    () => block.toSource,
    // A diff may align an indentation the source adds or takes away anywhere along a run of
    // spaces; at the start of the run it stays in front of a letter typed at the start of the
    // text ("    x    foo", not "x        foo").
    () => leftAligned(block.toSource, base),
    // Letter by letter the source's writing may be aligned across a word the user edited (a
    // code block's fence and indentation around its text); word by word it keeps the words.
    () => {
      if (block.toSourceByWords === undefined) block.toSourceByWords = editsBetween(base, block.src, true);
      return block.toSourceByWords;
    },
  ];
  for (const source of sources) {
    const toSource = source();
    if (!toSource) continue;
    const users = [
      // An escape the fresh writing no longer needs stays as the source wrote it.
      escapesKept(byUser, base),
      byUser,
      // A letter typed right after something the source leaves out may go before it (after
      // "Foo\\" written as "Foo\" over its underline).
      beforeLeftOut(byUser, toSource),
    ];
    for (const userEdits of users) {
      if (!userEdits) continue;
      // Where both insert at one place, the user's text goes inside the source's markup first,
      // after it next (a letter after a code span whose backticks the source writes its own way).
      for (const sourceFirst of [false, true]) yield applyBoth(base, toSource, userEdits, sourceFirst);
    }
  }
}

// The source's edits except those on the stretches of `base` the user's edits touch, or null
// when none is left out. A stretch is a line that starts unindented with the indented lines
// after it: in a list written afresh, one item.
function awayFromEdits(toSource, byUser, base) {
  if (!toSource) return null;
  const starts = [0];
  for (let i = 1; i < base.length; i++) {
    if (base[i - 1] === "\n" && !/[ \t\n]/.test(base[i])) starts.push(i);
  }
  const stretchAt = (pos) => {
    let k = starts.length - 1;
    while (k > 0 && starts[k] > pos) k--;
    return { start: starts[k], end: k + 1 < starts.length ? starts[k + 1] : base.length };
  };
  const touched = byUser.map((edit) => ({ start: stretchAt(edit.start).start, end: stretchAt(edit.end).end }));
  // An insertion counts as the character after it: one at a stretch's end opens the next.
  const on = (edit, stretch) => edit.start < stretch.end && Math.max(edit.end, edit.start + 1) > stretch.start;
  const kept = toSource.filter((edit) => !touched.some((stretch) => on(edit, stretch)));
  return kept.length && kept.length < toSource.length ? kept : null;
}

// The source's insertions and deletions of spaces moved to the start of their run of spaces;
// null when none moves.
function leftAligned(edits, base) {
  if (!edits) return null;
  const blank = (text) => /^[ \t]+$/.test(text);
  let any = false;
  let previousEnd = 0;
  const aligned = edits.map((edit) => {
    let moved = edit;
    if (moved.start === moved.end && blank(moved.text)) {
      while (moved.start > previousEnd && base[moved.start - 1] === moved.text[moved.text.length - 1]) {
        const at = moved.start - 1;
        moved = { start: at, end: at, text: base[at] + moved.text.slice(0, -1) };
      }
    } else if (!moved.text && blank(base.slice(moved.start, moved.end))) {
      while (moved.start > previousEnd && base[moved.start - 1] === base[moved.end - 1])
        moved = { start: moved.start - 1, end: moved.end - 1, text: "" };
    }
    any = any || moved !== edit;
    previousEnd = moved.end;
    return moved;
  });
  return any ? aligned : null;
}

// The user's edits without taking away backslashes: an escape the fresh writing leaves out
// where it is no longer needed; null when there is none.
function escapesKept(byUser, base) {
  let any = false;
  const kept = [];
  for (const edit of byUser) {
    if (edit.start < edit.end && /^\\+$/.test(base.slice(edit.start, edit.end))) {
      any = true;
      if (edit.text) kept.push({ start: edit.start, end: edit.start, text: edit.text });
    } else {
      kept.push(edit);
    }
  }
  return any ? kept : null;
}

// A node as it reads, without the number tying a block to its source. Whether a list is tight
// stays: it shows (a loose list's items are paragraphs apart).
function plain(node) {
  if (node.isText) return node;
  const attrs = { ...node.attrs };
  if ("origin" in attrs) attrs.origin = null;
  const children = [];
  node.forEach((child) => children.push(plain(child)));
  return node.type.create(attrs, children, node.marks);
}

// The user's insertions that sit right after a stretch the source leaves out, moved before it;
// null when there are none.
function beforeLeftOut(byUser, toSource) {
  let any = false;
  const moved = byUser.map((edit) => {
    if (edit.start !== edit.end) return edit;
    const cut = toSource.find((other) => other.start < other.end && other.end === edit.start);
    if (!cut) return edit;
    any = true;
    return { start: cut.start, end: cut.start, text: edit.text };
  });
  return any ? moved : null;
}

// Writes a document back to Markdown. With the `original` it was read with, only what was
// edited is written anew.
export function serializeDocument(doc, original) {
  if (!original) return serializer.serialize(doc);
  const blocks = original.blocks;
  const children = [];
  doc.forEach((child) => children.push(child));
  // Which child stands for which block of the source: first the children equal to their block,
  // then a child that is the only one left from its block (that block was edited).
  const claimed = new Array(children.length).fill(null);
  const taken = new Set();
  const originOf = (child) => {
    const number = child.attrs ? child.attrs.origin : null;
    return typeof number === "number" && number >= 0 && number < blocks.length ? number : null;
  };
  children.forEach((child, i) => {
    const number = originOf(child);
    if (number !== null && !taken.has(number) && child.eq(blocks[number].node)) {
      claimed[i] = { number, text: blocks[number].src, nodes: [child] };
      taken.add(number);
    }
  });
  // A block split in two (Enter in a paragraph) leaves its pieces side by side, and they are
  // written onto its source together.
  const left = new Map();
  children.forEach((child, i) => {
    const number = originOf(child);
    if (claimed[i] || number === null || taken.has(number)) return;
    if (!left.has(number)) left.set(number, []);
    left.get(number).push(i);
  });
  for (const [number, indices] of left) {
    if (indices.some((index, k) => k > 0 && index !== indices[k - 1] + 1)) continue;
    const nodes = indices.map((i) => children[i]);
    claimed[indices[0]] = { number, text: rebased(blocks[number], nodes, original.references), nodes };
    for (const i of indices.slice(1)) claimed[i] = { number, text: null };
    taken.add(number);
  }

  let out = original.lead;
  let previous = null;
  children.forEach((child, i) => {
    const claim = claimed[i];
    if (claim && claim.text === null) return; // written with the piece before it
    const nodes = claim ? claim.nodes : [child];
    let text = claim ? claim.text : fresh(child);
    let anew = !claim || text !== blocks[claim.number].src;
    if (previous) {
      const neighbours = claim && previous.number !== null && claim.number === previous.number + 1;
      const between = neighbours ? blocks[claim.number].before : "\n\n";
      // Next to a block written anew, one as it was written may read otherwise: the indented
      // paragraph after an empty list item goes into the item once the item has text. Then it
      // is written afresh too.
      const parts = [previous.text, text];
      if ((anew || previous.anew) && readsAsParts(parts.join(between), parts, original.references) === false) {
        text = nodes.map(fresh).join("\n\n");
        anew = true;
      }
      out += between;
    }
    out += text;
    previous = { text, anew, number: claim ? claim.number : null };
  });
  return out + original.trail;
}

export function serializeMarkdown(doc, original) {
  return serializeDocument(doc, original);
}
