// The steps that turn the document the page last agreed on with the application into the one the
// application now holds (another device's lines merged in, a box ticked elsewhere). The page's
// own steps not yet confirmed are mapped through them, so they must touch only what changed:
// a letter typed inside a replaced range would be lost. So the two documents are compared block
// by block, and blocks of one kind are compared inside, down to the letters of their text; only
// what differs is replaced, and a block that differs only in the number tying it to its source
// gets that number changed, in place.
import { Fragment, Mark, Slice } from "prosemirror-model";
import { Transform } from "prosemirror-transform";
import { receiveTransaction, sendableSteps } from "prosemirror-collab";
import { diffArrays } from "diff";

// Beyond this many differences a stretch is replaced whole rather than searched further.
const maxEditLength = 4000;

function sameAttrsBesideOrigin(a, b) {
  const keys = new Set([...Object.keys(a.attrs), ...Object.keys(b.attrs)]);
  for (const key of keys) {
    if (key === "origin") continue;
    const x = a.attrs[key];
    const y = b.attrs[key];
    if (x !== y && JSON.stringify(x) !== JSON.stringify(y)) return false;
  }
  return true;
}

// The same node wherever it was read from.
function sameBesideOrigin(a, b) {
  return (
    a.type === b.type &&
    sameAttrsBesideOrigin(a, b) &&
    Mark.sameSet(a.marks, b.marks) &&
    a.content.eq(b.content)
  );
}

// Nodes of one kind whose insides can be compared.
function alike(a, b) {
  return (
    a.type === b.type && !a.isLeaf && sameAttrsBesideOrigin(a, b) && Mark.sameSet(a.marks, b.marks)
  );
}

function originOf(node) {
  return node.attrs && "origin" in node.attrs ? node.attrs.origin : undefined;
}

// The inline content of a text block, one entry per position.
function positionsOf(fragment) {
  const entries = [];
  fragment.forEach((child) => {
    if (child.isText) {
      // A position is a code unit: a letter outside the basic plane takes two.
      for (let k = 0; k < child.text.length; k++) entries.push({ text: child.text[k], marks: child.marks });
    } else {
      entries.push({ node: child });
    }
  });
  return entries;
}

function samePosition(x, y) {
  if (x.node || y.node) return !!x.node && !!y.node && x.node.eq(y.node);
  return x.text === y.text && Mark.sameSet(x.marks, y.marks);
}

// Runs of a diff as [kept | changed, count in a, count in b].
function runsOf(changes) {
  const runs = [];
  for (const change of changes) {
    const count = change.value.length;
    if (!change.added && !change.removed) {
      runs.push({ kept: true, a: count, b: count });
      continue;
    }
    const last = runs[runs.length - 1];
    const run = last && !last.kept ? last : { kept: false, a: 0, b: 0 };
    if (run !== last) runs.push(run);
    if (change.removed) run.a += count;
    else run.b += count;
  }
  return runs;
}

// Collects what turns the content `a` (at `atA` in the old document) into `b` (at `atB` in the
// new one): replacements of ranges and changes of a block's origin.
function collect(ops, a, b, atA, atB, inline, target, fine) {
  if (inline) {
    const changes = diffArrays(positionsOf(a), positionsOf(b), {
      comparator: samePosition,
      maxEditLength,
    });
    if (!changes) {
      ops.push({ from: atA, to: atA + a.size, slice: target.slice(atB, atB + b.size) });
      return;
    }
    let posA = atA;
    let posB = atB;
    for (const run of runsOf(changes)) {
      if (!run.kept)
        ops.push({ from: posA, to: posA + run.a, slice: target.slice(posB, posB + run.b) });
      posA += run.a;
      posB += run.b;
    }
    return;
  }
  const childrenA = [];
  const childrenB = [];
  a.forEach((child) => childrenA.push(child));
  b.forEach((child) => childrenB.push(child));
  const changes = diffArrays(childrenA, childrenB, { comparator: sameBesideOrigin, maxEditLength });
  if (!changes) {
    ops.push({ from: atA, to: atA + a.size, slice: new Slice(b, 0, 0) });
    return;
  }
  let i = 0;
  let j = 0;
  let posA = atA;
  let posB = atB;
  for (const run of runsOf(changes)) {
    if (run.kept) {
      for (let n = 0; n < run.a; n++, i++, j++) {
        const from = childrenA[i];
        const to = childrenB[j];
        if (originOf(from) !== originOf(to)) ops.push({ at: posA, origin: originOf(to) });
        posA += from.nodeSize;
        posB += to.nodeSize;
      }
      continue;
    }
    const removed = childrenA.slice(i, i + run.a);
    const added = childrenB.slice(j, j + run.b);
    i += run.a;
    j += run.b;
    // Within a changed stretch, blocks of one kind are compared inside; the rest is replaced.
    const pairs = fine ? diffArrays(removed, added, { comparator: alike, maxEditLength }) : null;
    const stretches = pairs ? runsOf(pairs) : [{ kept: false, a: removed.length, b: added.length }];
    let r = 0;
    let s = 0;
    for (const stretch of stretches) {
      if (stretch.kept) {
        for (let n = 0; n < stretch.a; n++, r++, s++) {
          const from = removed[r];
          const to = added[s];
          if (originOf(from) !== originOf(to)) ops.push({ at: posA, origin: originOf(to) });
          collect(ops, from.content, to.content, posA + 1, posB + 1, from.isTextblock, target, fine);
          posA += from.nodeSize;
          posB += to.nodeSize;
        }
        continue;
      }
      let sizeA = 0;
      for (let n = 0; n < stretch.a; n++) sizeA += removed[r + n].nodeSize;
      const nodes = added.slice(s, s + stretch.b);
      ops.push({ from: posA, to: posA + sizeA, slice: new Slice(Fragment.fromArray(nodes), 0, 0) });
      posA += sizeA;
      for (const node of nodes) posB += node.nodeSize;
      r += stretch.a;
      s += stretch.b;
    }
  }
}

function transformed(from, to, fine) {
  const ops = [];
  collect(ops, from.content, to.content, 0, 0, false, to, fine);
  // From the end backwards, so that each position is still the one collected; at one position
  // a block's origin changes before anything is put in front of it.
  ops.sort((x, y) => {
    const px = x.at !== undefined ? x.at : x.from;
    const py = y.at !== undefined ? y.at : y.from;
    if (px !== py) return py - px;
    return (x.at !== undefined ? 0 : 1) - (y.at !== undefined ? 0 : 1);
  });
  const tr = new Transform(from);
  try {
    for (const op of ops) {
      if (op.at !== undefined) tr.setNodeAttribute(op.at, "origin", op.origin);
      else tr.replace(op.from, op.to, op.slice);
    }
  } catch (error) {
    return null;
  }
  return tr.doc.eq(to) ? tr.steps : null;
}

// The steps from the document `from` to the document `to`: only what differs, block by block and
// letter by letter; block by block only, where that does not give exactly `to`; else the whole
// content at once.
export function stepsBetween(from, to) {
  if (from.eq(to)) return [];
  const steps = transformed(from, to, true) || transformed(from, to, false);
  if (steps) return steps;
  const tr = new Transform(from);
  tr.replaceWith(0, from.content.size, to.content);
  return tr.steps;
}

function ownSteps(state) {
  const sendable = sendableSteps(state);
  return sendable ? sendable.steps.length : 0;
}

// The application's new document `incoming` arrives while the page holds `state`, whose own steps
// not yet confirmed were made on `confirmed`: the steps to it are received as `client`'s, and the
// page's own are laid onto them, the caret with them. Returns that transaction, or null where one
// of the page's own steps no longer fits the new document (what it typed lies in a place the new
// document deleted): laid on, it would be dropped without a word. The page then keeps its text
// and hands it over, on the document it was made on, for the application to merge.
export function receiveDocument(state, confirmed, incoming, client) {
  const steps = stepsBetween(confirmed, incoming);
  const tr = receiveTransaction(state, steps, steps.map(() => client), {
    mapSelectionBackward: true,
  });
  const own = ownSteps(state);
  if (own && ownSteps(state.apply(tr)) < own) return null;
  return tr;
}
