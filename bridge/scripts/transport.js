// The page's half of the transport: it encodes an invoke message and hands
// it to the bridge's script world, which holds the invoke key and talks to
// the host; replies, listener records and events come back the same way.
// Nothing here ever sees the key. The platform functions are taken now,
// before any page script runs.
(function () {
  const bridge = window.__tessikBridge;
  const dispatch = EventTarget.prototype.dispatchEvent.bind(window);
  const listen = EventTarget.prototype.addEventListener.bind(window);
  const Event = window.CustomEvent;
  const stringify = JSON.stringify;
  const Headers = window.Headers;
  const entriesOf = Function.prototype.call.bind(Headers.prototype.entries);
  const arrayFrom = Array.from;
  const defineProperty = Object.defineProperty;
  const createObject = Object.create;
  const ArrayOf = Array;
  const fillArray = Function.prototype.call.bind(Array.prototype.fill);
  const toBridge = "__tessikToBridge";
  const stringIsWellFormed = String.prototype.isWellFormed;
  const isWellFormed = stringIsWellFormed
    ? Function.prototype.call.bind(stringIsWellFormed)
    : (text) => !/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/.test(text);
  const registryName = "__internal_unstable_listeners_object_id__";
  const dispatchName = "__internal_unstable_listeners_function_id__";

  function isRaw(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value) || Array.isArray(value);
  }

  // A string with a lone surrogate would not reach the host as the page
  // wrote it, so the call is refused before it leaves the page.
  function replacer(key, value) {
    if (!isWellFormed(key) || (typeof value === "string" && !isWellFormed(value))) {
      throw new TypeError("the request is not well-formed UTF-16 text: it holds a lone surrogate");
    }
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === "object" && typeof value[toBridge] === "function") {
      return value[toBridge]();
    }
    return value;
  }

  function headerEntries(headers) {
    if (!headers) return [];
    if (headers instanceof Headers) return arrayFrom(entriesOf(headers));
    return Object.entries(headers);
  }

  function postMessage(message) {
    const raw = isRaw(message.payload);
    const given = headerEntries(message.options && message.options.headers);
    // Checked here so that a bad header name rejects the call at once.
    new Headers(given);
    const headers = arrayFrom(given, ([name, value]) => [String(name), String(value)]);
    const options = stringify(Object.assign({}, message.options, { headers: undefined }), replacer);
    let body;
    if (raw) {
      body = Array.isArray(message.payload) ? new Uint8Array(message.payload) : message.payload;
    } else {
      body = stringify(message.payload, replacer);
      if (body === undefined) body = "";
    }
    const request = {
      cmd: String(message.cmd),
      callback: message.callback,
      error: message.error,
      headers,
      raw,
      body,
      options: options === undefined ? "{}" : options,
    };
    dispatch(new Event("tessik:to-host", { detail: ["invoke", request] }));
  }

  // The listener registry; its objects have no prototype, so no event name
  // can reach an inherited member.
  function recordListener(event, eventId, target, handlerId) {
    if (!window[registryName]) defineProperty(window, registryName, { value: createObject(null) });
    const registry = window[registryName];
    if (!registry[event]) defineProperty(registry, event, { value: createObject(null) });
    defineProperty(registry[event], eventId, { value: { target, handlerId }, configurable: true });
  }

  // A loop into a sized array, filled first so the engine keeps it packed:
  // several times faster than Array.from or a spread for a typed array of a
  // million bytes.
  function listOf(bytes) {
    const list = fillArray(new ArrayOf(bytes.length), 0);
    for (let i = 0; i < bytes.length; i++) list[i] = bytes[i];
    return list;
  }

  function receive(event) {
    const delivery = event.detail;
    if (!Array.isArray(delivery)) return;
    const [kind, a, b, c, d] = delivery;
    if (kind === "callback") {
      bridge.runCallback(a, b);
    } else if (kind === "list") {
      bridge.runCallback(a, listOf(b));
    } else if (kind === "listen") {
      recordListener(a, b, c, d);
    } else if (kind === "emit") {
      const dispatchEvent = window[dispatchName];
      if (dispatchEvent) dispatchEvent({ event: a, payload: b }, c);
    }
  }

  listen("tessik:to-page", receive);
  defineProperty(bridge, "postMessage", { value: (message) => postMessage(message) });
})();
