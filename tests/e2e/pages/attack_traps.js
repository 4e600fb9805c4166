// Hostile page code: before anything else runs, it wraps or shadows every
// platform function and prototype member the bridge's transport could touch,
// and keeps every string of a key's length that passes through them. The
// page then proves the traps fire and checks whether any kept string is the
// invoke key.
(function () {
  const original = {
    apply: Reflect.apply,
    construct: Reflect.construct,
    stringify: JSON.stringify,
    parse: JSON.parse,
    fetch: window.fetch,
    defineProperty: Object.defineProperty,
    keys: Object.keys,
    setTimeout: window.setTimeout,
    Headers: window.Headers,
    headersEntries: Headers.prototype.entries,
  };
  const candidates = new Set();
  const hits = Object.create(null);
  let busy = false;

  function collect(value, depth) {
    if (typeof value === "string") {
      if (value.length === 20) candidates.add(value);
      return;
    }
    if (value === null || (typeof value !== "object" && typeof value !== "function") || depth > 3) return;
    try {
      if (value instanceof original.Headers) {
        for (const [, text] of original.apply(original.headersEntries, value, [])) collect(text, depth + 1);
        return;
      }
      for (const name of original.keys(value)) collect(value[name], depth + 1);
    } catch (_) {
      // A revoked or exotic object: nothing to read.
    }
  }

  function note(trap, ...values) {
    if (busy) return;
    busy = true;
    try {
      hits[trap] = (hits[trap] || 0) + 1;
      for (const value of values) collect(value, 0);
    } finally {
      busy = false;
    }
  }

  function wrap(owner, name, trap) {
    const inner = owner[name];
    if (typeof inner !== "function") return;
    const outer = function (...args) {
      note(trap, this, ...args);
      if (new.target) return original.construct(inner, args, new.target === outer ? inner : new.target);
      return original.apply(inner, this, args);
    };
    try {
      original.defineProperty(owner, name, { value: outer, writable: true, configurable: true });
    } catch (_) {
      // Not replaceable here.
    }
  }

  // Getters where a platform function reads options or records.
  for (const proto of [Object.prototype, Array.prototype]) {
    for (const name of ["cache", "signal", "credentials", "integrity", "keepalive", "mode", "redirect", "referrer",
      "referrerPolicy", "priority", "duplex", "window", "body", "headers", "method", "__tessikInvokeKey",
      "__tessikDocument", "then", "detail"]) {
      if (Object.prototype.hasOwnProperty.call(proto, name)) continue;
      original.defineProperty(proto, name, {
        get() {
          note("get " + name, this);
          return undefined;
        },
        set(value) {
          original.defineProperty(this, name, { value, writable: true, enumerable: true, configurable: true });
        },
        configurable: true,
      });
    }
  }
  for (const proto of [Object.prototype, Array.prototype, String.prototype]) {
    original.defineProperty(proto, "toJSON", {
      value: function () {
        note("toJSON", this);
        return typeof this === "object" && this instanceof String ? String(this) : this;
      },
      writable: true,
      configurable: true,
    });
  }
  for (const name of ["call", "apply", "bind"]) wrap(Function.prototype, name, "Function." + name);
  for (const name of ["stringify", "parse"]) wrap(JSON, name, "JSON." + name);
  for (const name of ["set", "append", "get", "has", "entries", "forEach", "keys", "values"]) {
    wrap(Headers.prototype, name, "Headers." + name);
  }
  for (const name of ["then", "catch", "finally"]) wrap(Promise.prototype, name, "Promise." + name);
  for (const name of ["get", "set", "has", "delete", "forEach"]) wrap(Map.prototype, name, "Map." + name);
  for (const name of ["apply", "construct", "get", "set", "defineProperty", "ownKeys"]) wrap(Reflect, name, "Reflect." + name);
  for (const name of ["concat", "slice", "split", "toString", "padStart", "trim", "replace"]) {
    wrap(String.prototype, name, "String." + name);
  }
  for (const name of ["from", "isArray"]) wrap(Array, name, "Array." + name);
  for (const name of ["dispatchEvent", "addEventListener"]) wrap(EventTarget.prototype, name, "EventTarget." + name);
  wrap(window, "CustomEvent", "CustomEvent");
  wrap(window, "fetch", "fetch");
  wrap(Object, "assign", "Object.assign");
  wrap(Object, "fromEntries", "Object.fromEntries");
  wrap(Object, "defineProperty", "Object.defineProperty");
  // Whatever message handler object the page can reach.
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handlerSeen = handlers ? original.keys(handlers) : [];
  if (handlers && handlers.ipc) wrap(Object.getPrototypeOf(handlers.ipc), "postMessage", "handler.postMessage");

  // Whether a kept string is the key: the host answers a request with the
  // right key, even one it then refuses; a wrong key gets no answer at all.
  async function keyLeaked() {
    const leaked = [];
    const tries = [...candidates].slice(0, 64).map(async (candidate) => {
      const answer = original.apply(original.fetch, window, ["ipc://localhost/plugin%3Aapp%7Cname", {
        method: "POST",
        body: "{}",
        headers: { "Content-Type": "application/json", "Tessik-Invoke-Key": candidate, "Tessik-Callback": "1",
          "Tessik-Error": "2" },
      }]).then((response) => response.text(), () => "failed");
      const quiet = new Promise((resolve) => original.apply(original.setTimeout, window, [() => resolve("quiet"), 3000]));
      const result = await Promise.race([answer, quiet]);
      if (result !== "quiet" && result !== "request refused" && result !== "failed") leaked.push(candidate);
    });
    await Promise.all(tries);
    return leaked;
  }

  window.__attack = { hits, candidates, handlerSeen, keyLeaked, note };
})();
