// The event and built-in module scripts, run for real against a stand-in
// window: the bridge's own init, page transport and core scripts, a
// dispatcher that records what invoke sends, and a few DOM stand-ins.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const dir = process.env.TESSIK_BRIDGE_SCRIPTS;
const source = (name) => readFileSync(`${dir}/${name}.js`, "utf8");
// Placeholders hold script text: values go in as given.
const filled = (name, values) => Object.entries(values).reduce((text, [k, v]) => text.replace(k, v), source(name));

// Stand-ins for the few DOM types the drag-region script looks at.
class Node {}
class HTMLElement extends Node {
  constructor(tagName, attributes = {}) {
    super();
    this.tagName = tagName;
    this.attributes = attributes;
  }
  hasAttribute(name) {
    return Object.prototype.hasOwnProperty.call(this.attributes, name);
  }
  getAttribute(name) {
    return this.hasAttribute(name) ? this.attributes[name] : null;
  }
}

function page({ os = "linux" } = {}) {
  const fire = (where, type, event) => (listeners[where][type] || []).forEach((listener) => listener(event));
  const sent = [];
  const warnings = [];
  const errors = [];
  const listeners = { document: {}, window: {} };
  const on = (where) => (type, listener) => (listeners[where][type] ||= []).push(listener);
  const sandbox = {
    crypto: globalThis.crypto,
    setInterval,
    clearInterval,
    console: { warn: (...args) => warnings.push(args.join(" ")), error: (...args) => errors.push(args.join(" ")) },
    document: { addEventListener: on("document") },
    addEventListener: on("window"),
    HTMLElement,
    Headers,
    CustomEvent,
  };
  sandbox.window = sandbox;
  sandbox.EventTarget = {
    prototype: { addEventListener: on("window"), dispatchEvent: (event) => fire("window", event.type, event) },
  };
  const context = vm.createContext(sandbox);
  const run = (code) => vm.runInContext(code, context);
  run(source("init"));
  run(source("transport"));
  // invoke hands its message to the dispatcher; this one records it.
  run("Object.defineProperty(window.__tessikBridge, 'ipc', { value: (m) => window.__sent(m) })");
  sandbox.__sent = (message) => sent.push(message);
  run(source("core"));
  run(source("event_dispatch"));
  const osName = JSON.stringify(os);
  for (const script of ["event_global", "path", "print"]) run(source(script));
  run(filled("drag_region", { __TESSIK_OS_NAME__: osName }));
  run(filled("zoom_hotkeys", { __TESSIK_OS_NAME__: osName }));
  return { run, sent, warnings, errors, fire, bridge: () => run("window.__tessikBridge") };
}

// What the bridge world hands the page for the host's listen and emit
// deliveries.
const deliver = (p, ...delivery) => p.fire("window", "tessik:to-page", { detail: delivery });

function listen(p, event, eventId, handler, target = { kind: "Any" }) {
  deliver(p, "listen", event, eventId, target, handler);
}

function emit(p, event, payload, ids) {
  deliver(p, "emit", event, payload, ids);
}

test("a listener receives event, payload and its own id", () => {
  const p = page();
  const seen = [];
  const first = p.bridge().transformCallback((record) => seen.push(["first", record]));
  const second = p.bridge().transformCallback((record) => {
    seen.push(["second", record]);
    record.payload = "changed by the second";
  });
  listen(p, "chat", 7, first);
  listen(p, "chat", 8, second);
  emit(p, "chat", { text: "hi" }, [8, 7]);
  // In the host's order, each with a record of its own.
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [
    ["second", { event: "chat", payload: "changed by the second", id: 8 }],
    ["first", { event: "chat", payload: { text: "hi" }, id: 7 }],
  ]);
  assert.deepEqual(p.warnings, []);
});

test("the registry has no prototype and its entries are configurable and hidden", () => {
  const p = page();
  listen(p, "__proto__", 1, 99);
  const registry = p.run("window.__internal_unstable_listeners_object_id__");
  assert.equal(Object.getPrototypeOf(registry), null);
  const entry = p.run("Object.getOwnPropertyDescriptor(window.__internal_unstable_listeners_object_id__['__proto__'], '1')");
  assert.deepEqual([entry.configurable, entry.enumerable], [true, false]);
  assert.deepEqual(JSON.parse(JSON.stringify(entry.value)), { target: { kind: "Any" }, handlerId: 99 });
});

test("emitting to a page without a registry or to unknown ids does nothing", () => {
  const p = page();
  emit(p, "chat", 1, [1]);
  const handler = p.bridge().transformCallback(() => assert.fail("not listening to this id"));
  listen(p, "chat", 1, handler);
  emit(p, "chat", 1, [2, 3]);
  emit(p, "other", 1, [1]);
  assert.deepEqual(p.warnings, []);
});

test("deliveries the page does not know do nothing", () => {
  const p = page();
  assert.doesNotThrow(() => deliver(p, "unknown", 1));
  assert.doesNotThrow(() => p.fire("window", "tessik:to-page", { detail: "not a delivery" }));
});

test("unregisterListener drops the callback and keeps the entry, so a late event only warns", () => {
  const p = page();
  let calls = 0;
  const handler = p.bridge().transformCallback(() => calls++);
  listen(p, "chat", 5, handler);
  p.run("window.__tessikEvents.unregisterListener('chat', 5)");
  p.run("window.__tessikEvents.unregisterListener('never', 1)");
  assert.ok(p.run("Object.getOwnPropertyDescriptor(window.__internal_unstable_listeners_object_id__.chat, '5')"));
  emit(p, "chat", null, [5]);
  assert.equal(calls, 0);
  assert.equal(p.warnings.length, 1);
  assert.match(p.warnings[0], new RegExp(`no callback with id ${handler}`));
  const global = p.run("Object.getOwnPropertyDescriptor(window, '__tessikEvents')");
  assert.deepEqual([global.writable, global.configurable, global.enumerable], [false, false, false]);
  assert.ok(p.run("Object.isFrozen(window.__tessikEvents)"));
});

test("path separators and the print override", () => {
  const p = page();
  assert.deepEqual({ ...p.bridge().plugins.path }, { sep: "/", delimiter: ":" });
  const promise = p.run("window.print()");
  assert.ok(promise instanceof p.run("Promise"));
  assert.deepEqual(p.sent.map((m) => m.cmd), ["plugin:webview|print"]);
});

// A mousedown as the browser would make it: the path runs from the target
// out to the document and the window, which are not HTML elements.
function press(p, target, ancestors, { detail = 1, button = 0, x = 10, y = 20, type = "mousedown" } = {}) {
  const event = {
    type, target, detail, button, clientX: x, clientY: y, prevented: false, stopped: false,
    composedPath: () => [target, ...ancestors, new Node(), new Node()],
    preventDefault() { this.prevented = true; },
    stopImmediatePropagation() { this.stopped = true; },
  };
  p.fire("document", type, event);
  return event;
}

test("the drag-region walk", () => {
  const region = (value) => new HTMLElement("DIV", { "data-tessik-drag-region": value });
  const plain = (tag = "DIV", attributes = {}) => new HTMLElement(tag, attributes);
  const cases = [
    // [what, target, ancestors, drags]
    ["the region itself, empty value", region(""), [], true],
    ["the region itself, \"true\"", region("true"), [], true],
    ["a plain child of an empty-valued region", plain("SPAN"), [region("")], false],
    ["a plain child of a deep region", plain("SPAN"), [plain(), region("deep")], true],
    ["a button inside a deep region", plain("BUTTON"), [region("deep")], false],
    ["a span inside a button inside a deep region", plain("SPAN"), [plain("BUTTON"), region("deep")], false],
    ["a button that opts in itself", new HTMLElement("BUTTON", { "data-tessik-drag-region": "" }), [region("deep")], true],
    ["a child region marked false", region("false"), [region("deep")], false],
    ["a plain child of a false region inside a deep one", plain(), [region("false"), region("deep")], false],
    ["contenteditable inside a deep region", plain("DIV", { contenteditable: "" }), [region("deep")], false],
    ["contenteditable=false inside a deep region", plain("DIV", { contenteditable: "false" }), [region("deep")], true],
    ["tabindex=0 inside a deep region", plain("DIV", { tabindex: "0" }), [region("deep")], false],
    ["tabindex=-1 inside a deep region", plain("DIV", { tabindex: "-1" }), [region("deep")], true],
    ["role=button inside a deep region", plain("DIV", { role: "button" }), [region("deep")], false],
    ["role=presentation inside a deep region", plain("DIV", { role: "presentation" }), [region("deep")], true],
    ["an input inside a deep region", plain("INPUT"), [region("deep")], false],
    ["a region with an unknown value says nothing", region("maybe"), [region("deep")], true],
    ["no region anywhere", plain("SPAN"), [plain()], false],
  ];
  for (const [what, target, ancestors, drags] of cases) {
    const p = page();
    const event = press(p, target, ancestors);
    assert.deepEqual(p.sent.map((m) => m.cmd), drags ? ["plugin:window|start_dragging"] : [], what);
    assert.equal(event.prevented && event.stopped, drags, what);
  }
});

test("only a primary press with detail 1 or 2 counts", () => {
  const target = new HTMLElement("DIV", { "data-tessik-drag-region": "" });
  for (const [options, sent] of [
    [{ button: 2 }, []],
    [{ detail: 3 }, []],
    [{ detail: 0 }, []],
    [{ detail: 1 }, ["plugin:window|start_dragging"]],
  ]) {
    const p = page();
    press(p, target, [], options);
    assert.deepEqual(p.sent.map((m) => m.cmd), sent, JSON.stringify(options));
  }
});

test("a double click toggles maximise: at the second press on Linux, at the release on macOS", () => {
  const target = new HTMLElement("DIV", { "data-tessik-drag-region": "" });
  const linux = page({ os: "linux" });
  const second = press(linux, target, [], { detail: 2 });
  assert.deepEqual(linux.sent.map((m) => m.cmd), ["plugin:window|internal_toggle_maximize"]);
  assert.ok(second.prevented);
  press(linux, target, [], { detail: 2, type: "mouseup" });
  assert.equal(linux.sent.length, 1, "Linux does not listen for the release");

  const mac = page({ os: "macos" });
  press(mac, target, [], { detail: 2 });
  assert.deepEqual(mac.sent, []);
  press(mac, target, [], { detail: 2, type: "mouseup" });
  assert.deepEqual(mac.sent.map((m) => m.cmd), ["plugin:window|internal_toggle_maximize"]);
  press(mac, target, [], { detail: 2 });
  press(mac, target, [], { detail: 2, type: "mouseup", x: 11 });
  assert.equal(mac.sent.length, 1, "the pointer moved between press and release");
});

test("zoom hotkeys step by 0.2 within [0.2, 10] with the platform's modifier", () => {
  const p = page({ os: "linux" });
  const key = (key, modifiers = { ctrlKey: true }) => p.fire("window", "keydown", { key, ...modifiers });
  const values = () => p.sent.map((m) => Math.round(m.payload.value * 100) / 100);
  key("=");
  key("+");
  key("-");
  key("0");
  key("=", { metaKey: true });  // Command means nothing here
  key("x");
  assert.deepEqual(values(), [1.2, 1.4, 1.2, 1]);
  for (let i = 0; i < 10; i++) key("-");
  assert.equal(values().at(-1), 0.2);
  let prevented = false;
  p.fire("window", "mousewheel", { ctrlKey: true, deltaY: -1, preventDefault: () => (prevented = true) });
  assert.ok(prevented);
  assert.equal(values().at(-1), 0.4);
  assert.ok(p.sent.every((m) => m.cmd === "plugin:webview|set_webview_zoom"));
});
