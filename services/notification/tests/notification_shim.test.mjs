// The page's Notification API as the shim builds it, run against a
// stand-in bridge whose invoke records each call and answers as told.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const shim = readFileSync(process.env.TESSIK_NOTIFICATION_SHIM, "utf8");

function page(answers = {}) {
  const calls = [];
  const sandbox = {
    setTimeout,
    __tessikBridge: {
      invoke: (cmd, payload) => {
        calls.push({ cmd, payload });
        const answer = answers[cmd];
        return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
      },
    },
  };
  sandbox.window = sandbox;
  const context = vm.createContext(sandbox);
  const run = (code) => vm.runInContext(code, context);
  run(shim);
  // Lets the tasks the shim queued run, and the answers to its calls arrive.
  const settle = () => new Promise((resolve) => setTimeout(() => setImmediate(resolve), 0));
  return { run, calls, settle };
}

const notify = (calls) => calls.filter((call) => call.cmd === "plugin:notification|notify");

test("a title alone sends data whose only member is the title", async () => {
  const p = page({ "plugin:notification|is_permission_granted": true });
  await p.settle();
  p.run('Notification("Hi")');
  p.run("new Notification('Hi', undefined)");
  assert.deepEqual(notify(p.calls).map((call) => JSON.stringify(call.payload)), [
    '{"options":{"title":"Hi"}}',
    '{"options":{"title":"Hi"}}',
  ]);
});

test("the options object itself gains the title and is frozen", () => {
  const p = page();
  p.run('var options = { body: "<b>x</b>", title: "ignored", extra: { a: 1 } }; Notification("Hi", options)');
  const [call] = notify(p.calls);
  assert.equal(call.payload.options, p.run("options"));
  assert.equal(p.run("options.title"), "Hi");
  assert.equal(p.run("Object.isFrozen(options)"), true);
  // Later writes fail silently, or throw in strict code.
  p.run('options.body = "changed"');
  assert.equal(p.run("options.body"), "<b>x</b>");
  assert.throws(() => p.run('"use strict"; options.body = "changed"'), { name: "TypeError" });
});

test("new gives an empty object", () => {
  const p = page();
  const made = p.run('new Notification("Hi", { body: "b" })');
  assert.deepEqual(Object.keys(made), []);
  assert.equal(made.close, undefined);
  assert.equal(made.onclick, undefined);
});

test("permission follows the host's answer to is_permission_granted", async () => {
  for (const [granted, expected] of [[true, "granted"], [false, "denied"], [null, "default"]]) {
    const p = page({ "plugin:notification|is_permission_granted": granted });
    // Not while the script loads: the bridge's own world may not be there yet.
    assert.deepEqual(p.calls, []);
    assert.equal(p.run("Notification.permission"), "default");
    await p.settle();
    assert.deepEqual(p.calls.map((call) => call.cmd), ["plugin:notification|is_permission_granted"]);
    assert.equal(p.run("Notification.permission"), expected, String(granted));
  }
});

test("permission is an enumerable accessor the page cannot set", async () => {
  const p = page({ "plugin:notification|is_permission_granted": true });
  await p.settle();
  assert.deepEqual(p.run("Object.keys(Notification)").includes("permission"), true);
  assert.throws(() => p.run('Notification.permission = "denied"'), (error) => {
    return error.message === "Readonly property" && error.constructor.name === "Error";
  });
  assert.equal(p.run("Notification.permission"), "granted");
});

test("requestPermission sets permission from the answer and returns it", async () => {
  const cases = [["granted", "granted"], ["denied", "denied"], ["prompt", "default"], ["prompt-with-rationale", "default"]];
  for (const [answer, permission] of cases) {
    const p = page({ "plugin:notification|is_permission_granted": true, "plugin:notification|request_permission": answer });
    await p.settle();
    assert.equal(await p.run("Notification.requestPermission()"), answer);
    assert.equal(p.run("Notification.permission"), permission, answer);
  }
});
