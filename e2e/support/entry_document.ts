// The entry document the page is loaded from, element by element: the doctype, the root with its
// language, the head's six elements in their order, and a body with one empty root element. No
// inline script or style, no other element, no comment and no text but the title's anywhere.
import { JSDOM } from 'jsdom';

/** One expected element: its tag and its exact attributes; a RegExp matches a changing value. */
interface ExpectedElement {
  tag: string;
  attributes: Record<string, string | RegExp>;
  text?: string;
}

const BUNDLE_HASH = '[A-Za-z0-9_-]{8}';

const HEAD: ExpectedElement[] = [
  { tag: 'meta', attributes: { charset: 'UTF-8' } },
  { tag: 'link', attributes: { rel: 'icon', type: 'image/svg+xml', href: '/favicon.svg' } },
  {
    tag: 'meta',
    attributes: { name: 'viewport', content: 'width=device-width, initial-scale=1.0' },
  },
  { tag: 'title', attributes: {}, text: 'basepage' },
  {
    tag: 'script',
    attributes: {
      type: 'module',
      crossorigin: '',
      src: new RegExp(`^/assets/index-${BUNDLE_HASH}\\.js$`),
    },
    text: '',
  },
  {
    tag: 'link',
    attributes: {
      rel: 'stylesheet',
      crossorigin: '',
      href: new RegExp(`^/assets/index-${BUNDLE_HASH}\\.css$`),
    },
  },
];

const BODY: ExpectedElement[] = [{ tag: 'div', attributes: { id: 'root' }, text: '' }];

function describeElement(element: Element): string {
  const attributes = [...element.attributes].map((a) => ` ${a.name}="${a.value}"`).join('');
  return `<${element.localName}${attributes}>`;
}

function elementFaults(where: string, element: Element, expected: ExpectedElement): string[] {
  if (element.localName !== expected.tag) {
    return [`${where}: ${describeElement(element)} where <${expected.tag}> belongs`];
  }
  const faults: string[] = [];
  const names = [...element.attributes].map((a) => a.name).sort();
  const wanted = Object.keys(expected.attributes).sort();
  if (names.join() !== wanted.join()) {
    faults.push(`${where}: ${describeElement(element)} has attributes [${names}], not [${wanted}]`);
  }
  for (const [name, value] of Object.entries(expected.attributes)) {
    const actual = element.getAttribute(name);
    if (actual === null) continue;
    const matches = typeof value === 'string' ? actual === value : value.test(actual);
    if (!matches) faults.push(`${where}: ${name}="${actual}" in ${describeElement(element)}`);
  }
  if (expected.text !== undefined) {
    if (expected.text === '' && element.childNodes.length > 0) {
      faults.push(`${where}: ${describeElement(element)} is not empty`);
    } else if (element.textContent !== expected.text) {
      faults.push(`${where}: ${describeElement(element)} holds "${element.textContent}"`);
    }
  }
  return faults;
}

function childrenFaults(where: string, parent: Element, expected: ExpectedElement[]): string[] {
  const children = [...parent.children];
  const faults = children
    .slice(0, expected.length)
    .flatMap((child, index) => elementFaults(`${where} ${index + 1}`, child, expected[index]!));
  for (const extra of children.slice(expected.length)) {
    faults.push(`${where}: ${describeElement(extra)} is one element too many`);
  }
  if (children.length < expected.length) {
    const missing = expected.slice(children.length).map((e) => `<${e.tag}>`);
    faults.push(`${where}: missing ${missing.join(', ')}`);
  }
  return faults;
}

/**
 * The comments and the text outside the elements that hold one, anywhere in the document:
 * the element checks above see only elements. Whitespace between elements is layout.
 */
function strayNodeFaults(document: Document): string[] {
  const { NodeFilter } = document.defaultView!;
  const walker = document.createTreeWalker(
    document,
    NodeFilter.SHOW_COMMENT | NodeFilter.SHOW_TEXT,
  );
  const faults: string[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    const where = parent ? `in ${describeElement(parent)}` : 'outside the root element';
    if (node.nodeType === node.COMMENT_NODE) {
      faults.push(`a comment ${where}: <!--${node.nodeValue}-->`);
    } else if (node.nodeValue!.trim() !== '' && parent?.localName !== 'title') {
      faults.push(`text ${where}: "${node.nodeValue!.trim()}"`);
    }
  }
  return faults;
}

/** Every way `html` differs from the entry document; empty when it is exactly that document. */
export function entryDocumentFaults(html: string): string[] {
  if (!/^<!doctype html>/i.test(html.trimStart())) return ['the document has no "html" doctype'];
  const { document } = new JSDOM(html).window;
  const root = document.documentElement;
  const faults: string[] = [];
  if (document.doctype?.name !== 'html') faults.push('the doctype is not "html"');
  if ([...root.attributes].map((a) => `${a.name}=${a.value}`).join() !== 'lang=en') {
    faults.push(`the root element is ${describeElement(root)}, not <html lang="en">`);
  }
  const sections = [...root.children].map((child) => child.localName);
  if (sections.join() !== 'head,body') faults.push(`the root holds [${sections}], not [head,body]`);
  faults.push(...childrenFaults('head', document.head, HEAD));
  faults.push(...childrenFaults('body', document.body, BODY));
  // Caught above by position too, but named here for what they are.
  for (const script of document.querySelectorAll('script:not([src])')) {
    faults.push(`an inline script: ${describeElement(script)}`);
  }
  for (const style of document.querySelectorAll('style, [style]')) {
    faults.push(`an inline style: ${describeElement(style)}`);
  }
  faults.push(...strayNodeFaults(document));
  return faults;
}
