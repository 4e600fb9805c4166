// The link-click script, run for real against a stand-in window whose
// bridge records what invoke is asked; each row is one click.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const source = readFileSync(process.env.TESSIK_LINK_CLICK_SCRIPT, "utf8");

function page() {
  const listeners = [];
  const invoked = [];
  const sandbox = {
    URL,
    addEventListener: (type, listener, options) => listeners.push({ type, listener, options }),
    // As the transport sends it: JSON text.
    __tessikBridge: { invoke: (cmd, args) => invoked.push(JSON.parse(JSON.stringify({ cmd, args }))) },
  };
  sandbox.window = sandbox;
  vm.runInContext(source, vm.createContext(sandbox));
  const click = (event) => {
    for (const { type, listener } of listeners) if (type === "click") listener(event);
  };
  return { listeners, invoked, click };
}

// A link as the DOM shows it: href is absolute once resolved, "" without
// an href attribute.
const link = (href, target = "", nodeName = "A") => ({ nodeName, href, target });
const span = { nodeName: "SPAN" };

function clickOn(path, init = {}) {
  const event = {
    button: 0,
    metaKey: false,
    altKey: false,
    ctrlKey: false,
    shiftKey: false,
    defaultPrevented: false,
    ...init,
    composedPath: () => [...path, { nodeName: "BODY" }, { nodeName: "#document" }, {}],
    preventDefault() {
      this.defaultPrevented = true;
    },
  };
  return event;
}

const blank = (href) => link(href, "_blank");

const rows = [
  // name, composed path, event fields, the URL sent (or null: left alone)
  ["blank https", [blank("https://example.org/a?b=1#c")], {}, "https://example.org/a?b=1#c"],
  ["blank http", [blank("http://example.org/")], {}, "http://example.org/"],
  ["blank mail", [blank("mailto:a@example.org")], {}, "mailto:a@example.org"],
  ["blank telephone", [blank("tel:+123")], {}, "tel:+123"],
  ["link inside the target", [span, blank("https://example.org/")], {}, "https://example.org/"],
  ["lower-case node name", [link("https://example.org/", "_blank", "a")], {}, "https://example.org/"],
  ["the first link decides", [link("https://example.org/inner"), blank("https://example.org/outer")], {}, null],
  ["ctrl on a plain link", [link("https://example.org/")], { ctrlKey: true }, "https://example.org/"],
  ["shift on a mail link", [link("mailto:a@example.org")], { shiftKey: true }, "mailto:a@example.org"],
  ["plain link", [link("https://example.org/")], {}, null],
  ["target in capitals", [link("https://example.org/", "_BLANK")], {}, null],
  ["another target", [link("https://example.org/", "other")], {}, null],
  ["meta", [blank("https://example.org/")], { metaKey: true }, null],
  ["alt", [blank("https://example.org/")], { altKey: true }, null],
  ["meta with shift", [link("https://example.org/")], { metaKey: true, shiftKey: true }, null],
  ["middle button", [blank("https://example.org/")], { button: 1 }, null],
  ["right button", [blank("https://example.org/")], { button: 2 }, null],
  ["already cancelled", [blank("https://example.org/")], { defaultPrevented: true }, null],
  ["ftp", [blank("ftp://example.org/f")], {}, null],
  ["file", [blank("file:///etc/hosts")], {}, null],
  ["javascript", [blank("javascript:alert(1)")], {}, null],
  ["no href", [blank("")], {}, null],
  ["no link", [span], {}, null],
  ["href that is no URL", [blank("not a url")], {}, null],
];

test("listens for clicks on the window, bubbling", () => {
  const { listeners } = page();
  assert.deepEqual(
    listeners.map(({ type, options }) => [type, options === true || options?.capture === true]),
    [["click", false]],
  );
});

for (const [name, path, init, sent] of rows) {
  test(name, () => {
    const { invoked, click } = page();
    const event = clickOn(path, init);
    const wasPrevented = event.defaultPrevented;
    click(event);
    if (sent === null) {
      assert.deepEqual(invoked, []);
      assert.equal(event.defaultPrevented, wasPrevented);
    } else {
      assert.deepEqual(invoked, [{ cmd: "plugin:opener|open_url", args: { url: sent } }]);
      assert.equal(event.defaultPrevented, true);
    }
  });
}

test("sends the URL as the parser writes it", () => {
  const { invoked, click } = page();
  click(clickOn([blank("HTTPS://Example.ORG:443/a b")]));
  assert.deepEqual(invoked, [{ cmd: "plugin:opener|open_url", args: { url: "https://example.org/a%20b" } }]);
});
