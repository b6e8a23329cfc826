// The note's Markdown dialect: CommonMark without HTML (a note's raw HTML stays text), plus task
// list items ("- [ ] " and "- [x] "). Shared by the page and the round-trip check.
import MarkdownIt from "markdown-it";
import { Schema } from "prosemirror-model";
import {
  schema as baseSchema,
  defaultMarkdownParser,
  defaultMarkdownSerializer,
  MarkdownParser,
  MarkdownSerializer,
} from "prosemirror-markdown";

const nodes = baseSchema.spec.nodes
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
  });

export const schema = new Schema({ nodes, marks: baseSchema.spec.marks });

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
      tokens[i].attrSet("checked", match[1] === " " ? "false" : "true");
      inline.content = inline.content.slice(match[0].length);
      const first = inline.children && inline.children[0];
      if (first && first.type === "text") first.content = first.content.slice(match[0].length);
    }
  });
}

const tokenizer = MarkdownIt("commonmark", { html: false, linkify: false }).use(taskLists);

function bulletOf(tokens, i) {
  return tokens[i].markup || "-";
}

export const parser = new MarkdownParser(schema, tokenizer, {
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
    getAttrs: (tok, tokens, i) => ({
      tight: defaultMarkdownParser.tokens.bullet_list.getAttrs(tok, tokens, i).tight,
      bullet: bulletOf(tokens, i),
    }),
  },
});

export const serializer = new MarkdownSerializer(
  {
    ...defaultMarkdownSerializer.nodes,
    bullet_list(state, node) {
      state.renderList(node, "  ", () => (node.attrs.bullet || "-") + " ");
    },
    list_item(state, node) {
      if (node.attrs.checked !== null) state.write(node.attrs.checked ? "[x] " : "[ ] ");
      state.renderContent(node);
    },
  },
  defaultMarkdownSerializer.marks,
  { tightLists: true },
);

export function parseMarkdown(text) {
  return parser.parse(text || "");
}

export function serializeMarkdown(doc) {
  return serializer.serialize(doc);
}
