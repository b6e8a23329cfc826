// The Markdown dialect of the editor page: documents of the kinds notes hold come back unchanged
// from parse and serialise, and raw HTML stays text. Run by ctest with node.
import { parseMarkdown, serializeMarkdown } from "./markdown.mjs";
import assert from "node:assert/strict";

const documents = {
  checklist: "## Action Items\n\n- [ ] Send the deck to Priya\n- [x] Book the room\n- [ ] Draft the *launch* post",
  nested: "- Roadmap\n  - Q1: sync\n  - Q2: sharing\n    - links\n- Hiring",
  ordered: "1. First\n2. Second\n3. Third",
  code: "Run this:\n\n```sh\nscripts/test -L e2e\n```\n\nand `inline` code.",
  links: "See [the plan](https://example.com/plan) and [mail](mailto:a@example.com).",
  headings: "# Title\n\n## Key Takeaways\n\n### Details\n\nText under it.",
  quote: "> A quoted line\n\nAfter it.",
  emphasis: "**Bold**, *italic* and a hard  \nbreak? no: plain.",
  mixed_tasks: "- [ ] open\n- plain item\n- [x] done",
};

let failures = 0;
for (const [name, markdown] of Object.entries(documents)) {
  const out = serializeMarkdown(parseMarkdown(markdown));
  const again = serializeMarkdown(parseMarkdown(out));
  try {
    assert.equal(again, out, name + ": not stable");
    if (name !== "emphasis") assert.equal(out, markdown, name);
  } catch (error) {
    failures++;
    console.log("FAIL " + name + "\n" + error.message);
  }
}

// Raw HTML is text: it survives as written and is never an element.
const html = parseMarkdown('<img src="http://127.0.0.1:9/x"> and <b>x</b>');
const kinds = [];
html.descendants((node) => { kinds.push(node.type.name); });
if (kinds.includes("image") || html.textContent.indexOf("<img") < 0) {
  failures++;
  console.log("FAIL html is not text: " + kinds.join(","));
}
const total = Object.keys(documents).length + 1;
console.log(`${total - failures} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
