// Runs the real page scripts against a stand-in window: a recording message
// handler and a fetch that the test answers.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const dir = process.env.TESSIK_BRIDGE_SCRIPTS;
const KEY = "Qz7#kP0a!vL3mN9x@wR2";
const source = (name) => readFileSync(`${dir}/${name}.js`, "utf8");
const filled = (name, values) =>
  Object.entries(values).reduce((text, [k, v]) => text.replace(k, JSON.stringify(v)), source(name));

const scripts = {
  ipc: () => source("ipc"),
  init: () => source("init"),
  bridgeTransport: () =>
    filled("bridge_transport", {
      __TESSIK_INVOKE_KEY__: KEY,
      __TESSIK_CHANNEL_FETCH_COMMAND__: "plugin:__channel__|fetch",
    }),
  transport: () => source("transport"),
  metadata: () => filled("metadata", { __TESSIK_WINDOW_LABEL__: "main", __TESSIK_WEBVIEW_LABEL__: "main" }),
  pattern: () => source("pattern"),
  dispatcher: () => source("dispatcher"),
  core: () => source("core"),
};
// The bridge world's transport runs in a context of its own, as it does in
// the real window.
const bridgeWorld = new Set(["bridgeTransport"]);
const injectionOrder = ["ipc", "init", "bridgeTransport", "transport", "metadata", "pattern", "dispatcher", "core"];
const TOKEN_PATTERN = /^[0-9a-f]{32}$/;

function reply(body, headers) {
  return new Response(body, { status: 200, headers });
}

// Two script worlds over one window: each has its own globals, and the DOM
// events between them carry structured clones, as WebKit's do.
// route, when given, stands in for the web view's reply-capable request
// message: it gets what the bridge world sends and returns the reply.
function page({ respond = () => reply("null", { "Content-Type": "application/json", "Tessik-Response": "ok" }), route } = {}) {
  const posted = [];
  const fetches = [];
  const routed = [];
  const warnings = [];
  const intervals = [];
  const bus = new EventTarget();
  const shared = { ArrayBuffer, Uint8Array, Uint16Array, Uint32Array, Map, Headers, Request, Response, TypeError,
    crypto: globalThis.crypto,
    atob, btoa,
    CustomEvent };
  const console = { warn: (...args) => warnings.push(args.join(" ")), error: (...args) => warnings.push(args.join(" ")) };
  function world(extra) {
    const sandbox = {
      ...shared,
      ...extra,
      console,
      setInterval: (fn, ms) => {
        intervals.push(ms);
        return setInterval(fn, ms);
      },
      clearInterval,
      addEventListener: (type, listener) =>
        bus.addEventListener(type, (event) => listener({ type, detail: structuredClone(event.detail) })),
      dispatchEvent: (event) => bus.dispatchEvent(new CustomEvent(event.type, { detail: event.detail })),
    };
    sandbox.window = sandbox;
    sandbox.EventTarget = { prototype: { dispatchEvent: sandbox.dispatchEvent, addEventListener: sandbox.addEventListener } };
    const context = vm.createContext(sandbox);
    return (code) => vm.runInContext(code, context);
  }
  const pageWorld = world({});
  const handlers = { ipc: { postMessage: (message) => posted.push(message) } };
  if (route) {
    handlers["ipc-request"] = {
      postMessage: (text) => {
        const message = JSON.parse(text);
        routed.push(message);
        // A string is the reply's text as it is, an object its JSON text.
        return Promise.resolve().then(() => {
          const answer = route(message);
          return typeof answer === "string" ? answer : JSON.stringify(answer);
        });
      },
    };
  }
  const bridgeWorldRun = world({
    webkit: { messageHandlers: handlers },
    location: { href: "https://app.example/inbox" },
    origin: "https://app.example",
    fetch: (url, init) => {
      fetches.push({ url, init });
      return Promise.resolve().then(() => respond(url, init));
    },
  });
  const load = (...names) =>
    names.forEach((name) => (bridgeWorld.has(name) ? bridgeWorldRun : pageWorld)(scripts[name]()));
  return { run: pageWorld, runInBridge: bridgeWorldRun, load, posted, fetches, routed, warnings, intervals,
    bridge: () => pageWorld("window.__tessikBridge") };
}

function loaded(options) {
  const p = page(options);
  p.load(...injectionOrder);
  return p;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 10));

// How a call settled against what a table row expects: a value, or a
// pattern for a reason whose wording is the engine's own.
function assertSettled([outcome, value], [expectedOutcome, expected], label) {
  assert.equal(outcome, expectedOutcome, label);
  if (expected instanceof RegExp) {
    assert.match(String(value), expected, label);
  } else {
    assert.deepEqual(value, expected, label);
  }
}

test("globals have the specified attributes", () => {
  const p = loaded();
  const marker = p.run("Object.getOwnPropertyDescriptor(window, 'isTessik')");
  assert.deepEqual([marker.value, marker.writable, marker.configurable, marker.enumerable], [true, false, false, false]);
  const global = p.run("Object.getOwnPropertyDescriptor(window, '__tessikBridge')");
  assert.deepEqual([global.writable, global.configurable, global.enumerable], [false, false, false]);
  const bridge = p.bridge();
  assert.deepEqual(Object.keys(bridge), ["plugins"]);
  for (const name of ["postMessage", "metadata", "__tessikPattern", "ipc", "convertFileSrc", "transformCallback",
    "unregisterCallback", "runCallback", "callbacks", "invoke"]) {
    const member = Object.getOwnPropertyDescriptor(bridge, name);
    assert.ok(member, name);
    assert.deepEqual([member.writable, member.configurable, member.enumerable], [false, false, false], name);
  }
  assert.deepEqual(Object.getOwnPropertyNames(bridge), ["plugins", "postMessage", "metadata", "__tessikPattern",
    "ipc", "convertFileSrc", "transformCallback", "unregisterCallback", "runCallback", "callbacks", "invoke"]);
  assert.deepEqual(JSON.parse(JSON.stringify(bridge.metadata)),
    { currentWindow: { label: "main" }, currentWebview: { label: "main" } });
  assert.ok(Object.isFrozen(bridge.__tessikPattern));
  assert.equal(bridge.__tessikPattern.pattern, "brownfield");
  assert.ok(Object.isFrozen(bridge.ipc));
  assert.ok(p.run("Object.isFrozen(window.ipc)"));
});

test("an existing bridge global is kept", () => {
  const p = page();
  p.run("Object.defineProperty(window, '__tessikBridge', { value: { plugins: { early: 1 } } })");
  p.load(...injectionOrder);
  assert.equal(p.bridge().plugins.early, 1);
});

test("no page-visible member or function source holds the invoke key", () => {
  const p = loaded();
  const bridge = p.bridge();
  assert.ok(!bridge.postMessage.toString().includes(KEY));
  for (const name of Object.getOwnPropertyNames(bridge)) {
    const value = bridge[name];
    const text = typeof value === "function" ? value.toString() : JSON.stringify(value) ?? "";
    assert.ok(!text.includes(KEY), name);
  }
  assert.ok(!p.run("window.ipc.postMessage.toString()").includes(KEY));
});

test("JSON calls go to the scheme with the bridge's headers last", async () => {
  const p = loaded({ respond: () => reply('{"ok":1}', { "Content-Type": "application/json", "Tessik-Response": "ok" }) });
  const result = await p.bridge().invoke("plugin:a|b", { x: 1 }, { headers: { "X-A": "1", "Tessik-Callback": "999" } });
  assert.deepEqual(result, { ok: 1 });
  const [{ url, init }] = p.fetches;
  assert.equal(url, "ipc://localhost/plugin%3Aa%7Cb");
  assert.equal(init.method, "POST");
  assert.equal(init.body, '{"x":1}');
  assert.equal(init.headers.get("Content-Type"), "application/json");
  assert.equal(init.headers.get("X-A"), "1");
  assert.equal(init.headers.get("Tessik-Invoke-Key"), KEY);
  assert.notEqual(init.headers.get("Tessik-Callback"), "999");
  assert.match(init.headers.get("Tessik-Callback"), /^\d+$/);
  assert.match(init.headers.get("Tessik-Error"), /^\d+$/);
  assert.equal(p.bridge().callbacks.size, 0, "both one-shot callbacks are gone once settled");
});

test("payload encoding", async () => {
  const cases = [
    ["new Uint8Array([1, 2, 255])", "application/octet-stream", [1, 2, 255]],
    ["new Uint8Array([7, 8]).buffer", "application/octet-stream", [7, 8]],
    ["[3, 4]", "application/octet-stream", [3, 4]],
    ["new Uint16Array([258])", "application/octet-stream", [2, 1]],
    ["({ m: new Map([['k', 1]]), u: new Uint8Array([5]), b: new Uint8Array([6]).buffer })", "application/json",
      '{"m":{"k":1},"u":[5],"b":[6]}'],
    ["({ channel: { __tessikToBridge: () => '__CHANNEL__:42' } })", "application/json",
      '{"channel":"__CHANNEL__:42"}'],
  ];
  for (const [expression, type, expected] of cases) {
    const p = loaded();
    await p.run(`window.__tessikBridge.invoke("c", ${expression})`);
    const { init } = p.fetches[0];
    assert.equal(init.headers.get("Content-Type"), type, expression);
    if (type === "application/json") {
      assert.equal(init.body, expected, expression);
    } else {
      const bytes = new Uint8Array(init.body.buffer ?? init.body, init.body.byteOffset ?? 0, init.body.byteLength);
      assert.deepEqual(Array.from(bytes), expected, expression);
    }
  }
});

test("replies are decoded by content type and routed by the response header", async () => {
  const cases = [
    [{ "Content-Type": "application/json", "Tessik-Response": "ok" }, '"fine"', "resolve", "fine"],
    [{ "Content-Type": "application/json, application/json", "Tessik-Response": "ok" }, "[1]", "resolve", [1]],
    [{ "Content-Type": "text/plain", "Tessik-Response": "ok" }, "words", "resolve", "words"],
    [{ "Content-Type": "application/json", "Tessik-Response": "error" }, '"Command x not found"', "reject",
      "Command x not found"],
    // Transport failures carry no response header: the text is the reason.
    [{ "Content-Type": "text/plain" }, "missing Origin header", "reject", "missing Origin header"],
    // The command ran, but its reply cannot be decoded: the call still settles.
    [{ "Content-Type": "application/json", "Tessik-Response": "ok" }, '{"cut short', "reject",
      /^the reply could not be decoded: SyntaxError/],
  ];
  for (const [headers, body, outcome, expected] of cases) {
    const p = loaded({ respond: () => reply(body, headers) });
    const settled = await p.bridge().invoke("c").then((v) => ["resolve", v], (e) => ["reject", e]);
    assertSettled(settled, [outcome, expected], body);
    assert.equal(p.fetches.length + p.posted.length, 1, "sent once");
  }
  const p = loaded({ respond: () => reply(new Uint8Array([9, 8]), { "Content-Type": "application/octet-stream", "Tessik-Response": "ok" }) });
  const bytes = await p.bridge().invoke("c");
  assert.deepEqual(Array.from(new Uint8Array(bytes)), [9, 8]);
});

test("a blocked scheme falls back to the message handler once and for all", async () => {
  const p = loaded({ respond: () => { throw new TypeError("Load failed"); } });
  const first = p.bridge().invoke("plugin:a|b", { n: 1 }, { headers: { "X-A": "1" } });
  await settle();
  assert.equal(p.fetches.length, 1);
  assert.equal(p.posted.length, 1);
  assert.equal(p.warnings.length, 1);
  const sent = JSON.parse(p.posted[0]);
  assert.equal(sent.cmd, "plugin:a|b");
  assert.deepEqual(sent.payload, { n: 1 });
  assert.equal(sent.__tessikInvokeKey, KEY);
  assert.match(sent.__tessikDocument, TOKEN_PATTERN);
  // Judged by its document's origin, as a scheme request is; never by its URL.
  assert.equal(sent.__tessikOrigin, "https://app.example");
  assert.equal(sent.__tessikUrl, undefined);
  assert.deepEqual(sent.options, { headers: { "X-A": "1" }, customProtocolIpcBlocked: true });
  // The host answers through the bridge world, naming the document; a
  // second answer finds nothing.
  const deliver = (...args) => p.runInBridge(`__tessikDeliver(...${JSON.stringify(args)})`);
  deliver(sent.__tessikDocument, "callback", sent.callback, "done");
  assert.equal(await first, "done");
  deliver(sent.__tessikDocument, "callback", sent.callback, "again");
  assert.equal(p.warnings.length, 2);
  assert.match(p.warnings[1], new RegExp(String(sent.callback)));

  const second = p.bridge().invoke("plugin:a|c", new Uint8Array([1, 2, 255]).buffer);
  await settle();
  assert.equal(p.fetches.length, 1, "later calls skip the scheme");
  const [text, bytes] = p.posted[1].split("\0");
  const raw = JSON.parse(text);
  assert.equal(raw.options.customProtocolIpcBlocked, true);
  assert.equal(raw.payload, undefined);
  assert.equal(bytes, "AQL/", "bytes follow the JSON text as base64");
  deliver(raw.__tessikDocument, "callback", raw.error, "refused");
  await assert.rejects(second, (reason) => reason === "refused");
});

test("deliveries reach only the document they name", async () => {
  const p = loaded();
  const token = JSON.parse((await (async () => {
    p.bridge().invoke("c");
    await settle();
    return JSON.stringify(p.fetches[0].init.headers.get("Tessik-Document"));
  })()));
  assert.match(token, TOKEN_PATTERN);
  const seen = [];
  const id = p.bridge().transformCallback((value) => seen.push(value));
  p.runInBridge(`__tessikDeliver("${"0".repeat(32)}", "callback", ${id}, "for another document")`);
  p.runInBridge(`__tessikDeliver("${token}", "callback", ${id}, "for this one")`);
  assert.deepEqual(seen, ["for this one"]);
  // The page itself cannot deliver through the bridge world.
  assert.equal(p.run("typeof window.__tessikDeliver"), "undefined");
});

test("calls made before the dispatcher exists are queued and sent in order", async () => {
  const p = page({ respond: (url) => reply(JSON.stringify(url), { "Content-Type": "application/json", "Tessik-Response": "ok" }) });
  // The core on its own, as page code that runs ahead of the dispatcher sees it.
  p.load("ipc", "init", "bridgeTransport", "transport", "metadata", "core");
  const calls = [p.bridge().invoke("first"), p.bridge().invoke("second"), p.bridge().invoke("third")];
  await new Promise((resolve) => setTimeout(resolve, 80));
  assert.equal(p.fetches.length, 0);
  assert.deepEqual(p.intervals, [50], "one poll per page, every 50 ms");
  p.load("pattern", "dispatcher");
  assert.deepEqual(await Promise.all(calls), ["ipc://localhost/first", "ipc://localhost/second", "ipc://localhost/third"]);
  assert.deepEqual(p.fetches.map((f) => f.url), ["ipc://localhost/first", "ipc://localhost/second", "ipc://localhost/third"]);
  assert.deepEqual(p.intervals, [50]);
});

test("transformCallback and convertFileSrc", () => {
  const p = loaded();
  const bridge = p.bridge();
  const seen = [];
  const once = bridge.transformCallback((v) => seen.push(v), true);
  const kept = bridge.transformCallback((v) => seen.push(v));
  bridge.runCallback(once, 1);
  bridge.runCallback(once, 2);
  bridge.runCallback(kept, 3);
  bridge.runCallback(kept, 4);
  bridge.unregisterCallback(kept);
  bridge.runCallback(kept, 5);
  assert.deepEqual(seen, [1, 3, 4]);
  assert.ok(Number.isInteger(once) && once >= 0 && once <= 0xffffffff);
  assert.equal(bridge.convertFileSrc("/tmp/a b.png"), "asset://localhost/%2Ftmp%2Fa%20b.png");
  assert.equal(bridge.convertFileSrc("x", "media"), "media://localhost/x");
});

test("the dispatcher ignores replacements of the page's own handles", async () => {
  const p = loaded();
  // Page code replacing fetch or JSON later cannot watch the bridge's requests.
  p.run("window.fetch = () => { throw new Error('page fetch') }; JSON.stringify = () => 'x';");
  await p.bridge().invoke("c", { a: 1 });
  assert.equal(p.fetches.length, 1);
  assert.equal(p.fetches[0].init.body, '{"a":1}');
});

test("a large channel message is fetched by the bridge world and only the message reaches the page", async () => {
  const p = loaded({
    respond: (url, init) =>
      init.headers.get("Tessik-Channel-Id") === "good"
        ? reply('{"big":true}', { "Content-Type": "application/json", "Tessik-Response": "ok" })
        : reply('"data not found"', { "Content-Type": "application/json", "Tessik-Response": "error" }),
  });
  p.bridge().invoke("c").catch(() => {});
  await settle();
  const token = p.fetches[0].init.headers.get("Tessik-Document");
  const seen = [];
  const channel = p.bridge().transformCallback((message) => seen.push(message));
  p.runInBridge(`__tessikDeliver("${token}", "fetch", "good", ${channel}, 3)`);
  p.runInBridge(`__tessikDeliver("${token}", "fetch", "gone", ${channel}, 4)`);
  await settle();
  const [, ok] = p.fetches;
  assert.equal(ok.url, "ipc://localhost/plugin%3A__channel__%7Cfetch");
  assert.equal(ok.init.body, "null");
  assert.equal(ok.init.headers.get("Tessik-Invoke-Key"), KEY);
  assert.deepEqual(JSON.parse(JSON.stringify(seen)), [{ message: { big: true }, index: 3 }]);
  assert.deepEqual(p.warnings, ["data not found"]);
  assert.equal(p.bridge().callbacks.size, 1, "only the channel's own callback is left");
});

// The web view's reply to a routed request, as the shell builds it.
const CORS = [["Access-Control-Allow-Origin", "*"], ["Access-Control-Expose-Headers", "Tessik-Response"]];
const routedReply = (body, headers, base64 = false) => ({ status: 200, headers: [...headers, ...CORS], body, base64 });

test("small JSON calls take the routed request with the same headers, raw and large ones the fetch", async () => {
  const p = loaded({ route: () => routedReply('{"ok":1}', [["Content-Type", "application/json"], ["Tessik-Response", "ok"]]) });
  assert.deepEqual(await p.bridge().invoke("plugin:a|b", { x: 1 }, { headers: { "X-A": "1" } }), { ok: 1 });
  const [message] = p.routed;
  assert.equal(message.url, "ipc://localhost/plugin%3Aa%7Cb");
  assert.equal(message.body, '{"x":1}');
  assert.equal(message.origin, "https://app.example");
  const headers = new Map(message.headers);
  assert.equal(headers.get("content-type"), "application/json");
  assert.equal(headers.get("x-a"), "1");
  assert.equal(headers.get("tessik-invoke-key"), KEY);
  assert.match(headers.get("tessik-callback"), /^\d+$/);
  assert.match(headers.get("tessik-document"), TOKEN_PATTERN);
  assert.equal(p.fetches.length, 0);
  // Without headers of the page's own, the bridge's go as they are.
  await p.bridge().invoke("plugin:a|b", { x: 2 });
  const own = new Map(p.routed[1].headers);
  assert.deepEqual([...own.keys()].sort(),
    ["content-type", "tessik-callback", "tessik-document", "tessik-error", "tessik-invoke-key"]);
  assert.equal(own.get("tessik-invoke-key"), KEY);

  await p.bridge().invoke("plugin:a|b", new Uint8Array([1, 2]));
  await p.bridge().invoke("plugin:a|b", { big: "x".repeat(64 * 1024) });
  assert.equal(p.routed.length, 2);
  assert.equal(p.fetches.length, 2, "raw bytes and a body over 64 KiB go by fetch");
});

test("routed replies settle calls as the same fetch replies would", async () => {
  const json = ["Content-Type", "application/json"];
  const cases = [
    [routedReply('"fine"', [json, ["Tessik-Response", "ok"]]), "resolve", "fine"],
    [routedReply('"Command x not found"', [json, ["Tessik-Response", "error"]]), "reject", "Command x not found"],
    [routedReply("missing Origin header", [["Content-Type", "text/plain"]]), "reject", "missing Origin header"],
    // Bytes come as base64 and reach the page as an ArrayBuffer.
    [routedReply("CQj/", [["Content-Type", "application/octet-stream"], ["Tessik-Response", "ok"]], true), "resolve",
      [9, 8, 255]],
    // A header the reply does not expose cannot be read, as with a fetch.
    [{ status: 200, headers: [json, ["Tessik-Response", "ok"], ["Access-Control-Allow-Origin", "*"]], body: '"x"' },
      "reject", "x"],
    // The host answered, but nothing can be read of it: the call is
    // rejected, never sent again.
    [routedReply('{"cut short', [json, ["Tessik-Response", "ok"]]), "reject",
      /^the reply could not be decoded: SyntaxError/],
    ['{"status": 200, "hea', "reject", /^the reply could not be decoded: SyntaxError/],
    ['"a string"', "reject", /^the reply could not be decoded: TypeError: the reply is not a scheme response/],
  ];
  for (const [answer, outcome, expected] of cases) {
    const p = loaded({ route: () => answer });
    const settled = await p.bridge().invoke("c").then((v) => ["resolve", v], (e) => ["reject", e]);
    const value = settled[1] instanceof ArrayBuffer ? Array.from(new Uint8Array(settled[1])) : settled[1];
    assertSettled([settled[0], value], [outcome, expected], answer.body ?? answer);
    assert.equal(p.posted.length, 0);
    assert.equal(p.routed.length, 1);
  }
});

test("a routed request without the CORS headers falls back to the message handler, settling once", async () => {
  // The blocked scheme answers without them: for a fetch, a failed load.
  const p = loaded({ route: () => ({ status: 500, headers: [], body: "", base64: false }) });
  let settled = 0;
  const first = p.bridge().invoke("plugin:a|b", { n: 1 }).then(() => settled++);
  await settle();
  assert.equal(p.routed.length, 1);
  assert.equal(p.posted.length, 1);
  const sent = JSON.parse(p.posted[0]);
  assert.equal(sent.options.customProtocolIpcBlocked, true);
  p.runInBridge(`__tessikDeliver("${sent.__tessikDocument}", "callback", ${sent.callback}, "done")`);
  await first;
  p.bridge().invoke("again");
  await settle();
  assert.equal(settled, 1);
  assert.equal(p.routed.length, 1, "later calls take the message path");
  assert.equal(p.posted.length, 2);
});

// Whatever the host answers, even a refusal of the request itself, settles
// the call where it was sent: only a scheme that cannot be reached moves a
// document to the message path.
test("no reply and no failure but an unreachable scheme moves a document to the message handler", async () => {
  const text = ["Content-Type", "text/plain"];
  const cases = [
    ["a routed request the host refuses", { route: () => { throw new Error("Origin header is not a valid URL"); } },
      /Origin header is not a valid URL/],
    ["a routed 500", { route: () => routedReply("missing Origin header", [text]) }, "missing Origin header"],
    ["a routed 404", { route: () => ({ ...routedReply("gone", [text]), status: 404 }) }, "gone"],
    ["a fetched 500", { respond: () => new Response("missing Origin header", { status: 500, headers: [text] }) },
      "missing Origin header"],
    ["a fetch that fails other than as a load", { respond: () => { throw new RangeError("odd"); } }, /RangeError: odd/],
  ];
  for (const [label, options, expected] of cases) {
    const p = loaded(options);
    const settled = await p.bridge().invoke("plugin:a|b", { n: 1 }).then((v) => ["resolve", v], (e) => ["reject", e]);
    assertSettled(settled, ["reject", expected], label);
    await p.bridge().invoke("plugin:a|b", { n: 2 }).catch(() => {});
    assert.equal(p.posted.length, 0, label);
    assert.equal(p.routed.length + p.fetches.length, 2, `${label}: the next call takes the scheme again`);
    assert.equal(p.warnings.length, 0, label);
  }
});

// Text with a lone surrogate would not reach the host as it was written:
// the call is refused before anything is sent, in the page's world for its
// arguments and in the bridge world for whatever is handed over, with the
// engine's own check or without it.
test("a request that is not well-formed UTF-16 is refused before it is sent", async () => {
  const malformed = /not well-formed UTF-16/;
  const lone = "\ud800";
  for (const withEngineCheck of [true, false]) {
    const p = page({ respond: () => { throw new TypeError("Load failed"); } });
    if (!withEngineCheck) {
      for (const run of [p.run, p.runInBridge]) run("delete String.prototype.isWellFormed");
    }
    p.load(...injectionOrder);
    const label = withEngineCheck ? "isWellFormed" : "without isWellFormed";
    // The page's own arguments, as values and as keys.
    p.run("globalThis.lone = String.fromCharCode(0xd800); globalThis.trail = String.fromCharCode(0xdc00);");
    for (const expression of ["lone", "({ a: 'x' + trail })", "({ [lone]: 1 })", "new Map([[trail, 1]])"]) {
      const reason = await p.run(`window.__tessikBridge.invoke("c", ${expression})`).then(() => "resolved", String);
      assert.match(reason, malformed, `${label}: ${expression}`);
    }
    // What a page hands the bridge world itself, past the page's transport;
    // the error callback hears the refusal.
    const handOver = (request) => new Promise((resolve) => {
      const error = p.bridge().transformCallback(resolve, true);
      const detail = ["invoke", { cmd: "plugin:app|name", callback: 1, error, headers: [], raw: false, body: "{}",
        options: "{}", ...request }];
      p.run("dispatchEvent")(new CustomEvent("tessik:to-host", { detail }));
    });
    for (const request of [{ body: JSON.stringify("x").replace("x", lone) }, { cmd: "plugin:app|" + lone },
      { options: `{"x":"${lone}"}` }, { headers: [["X-A", lone]] }]) {
      assert.match(String(await handOver(request)), malformed, `${label}: ${JSON.stringify(request)}`);
    }
    p.run("window.ipc.postMessage(lone)");
    assert.equal(p.fetches.length + p.posted.length, 0, `${label}: nothing was sent`);
    // A paired surrogate is well-formed and goes out; the scheme is blocked,
    // so it goes on to the message handler.
    p.bridge().invoke("c", { smile: "\ud83d\ude00" });
    await settle();
    assert.equal(p.fetches.length, 1, label);
    assert.equal(p.posted.length, 1, label);
    assert.deepEqual(JSON.parse(p.posted[0]).payload, { smile: "\ud83d\ude00" }, label);
    // Escaped in the JSON text the bridge world is handed, a lone surrogate
    // is unescaped once that text is read for a message: refused too.
    assert.match(String(await handOver({ body: '"\\ud800"' })), malformed, label);
    assert.equal(p.posted.length, 1, `${label}: the escaped one was not posted`);
  }
});

test("bytes delivered as a list reach the page as an array of their values", async () => {
  const p = loaded({ respond: () => { throw new TypeError("Load failed"); } });
  const call = p.bridge().invoke("c", {});
  await settle();
  const sent = JSON.parse(p.posted[0]);
  p.runInBridge(`__tessikDeliver("${sent.__tessikDocument}", "callback", ${sent.callback}, new Uint8Array([0, 7, 255]), "list")`);
  const value = await call;
  assert.ok(Array.isArray(value));
  assert.deepEqual([...value], [0, 7, 255]);
});
