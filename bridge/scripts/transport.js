// Carries invoke messages to the host: a fetch to the "ipc" scheme, or, once
// that has failed in this document, a message to the "ipc" handler. The
// invoke key lives only in this closure. The platform functions it relies on
// are taken now, before any page script runs, so that page code replacing
// them later never sees a request and its key.
(function () {
  const invokeKey = __TESSIK_INVOKE_KEY__;
  const osName = __TESSIK_OS_NAME__;
  // Named here for the channel code that builds on this transport.
  const channelFetchCommand = __TESSIK_CHANNEL_FETCH_COMMAND__;
  const schemeBase = "ipc://localhost/";

  const bridge = window.__tessikBridge;
  const fetch = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const Headers = window.Headers;
  const setHeader = Function.prototype.call.bind(Headers.prototype.set);
  const getHeader = Function.prototype.call.bind(Headers.prototype.get);
  const postToHandler = window.ipc.postMessage;
  const toBridge = "__tessikToBridge";

  let schemeFailed = false;

  function isRaw(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value) || Array.isArray(value);
  }

  function replacer(_key, value) {
    if (value instanceof Map) return Object.fromEntries(value);
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === "object" && typeof value[toBridge] === "function") {
      return value[toBridge]();
    }
    return value;
  }

  function rawBody(payload) {
    if (Array.isArray(payload)) return new Uint8Array(payload);
    return payload;
  }

  function headerEntries(headers) {
    if (!headers) return [];
    if (headers instanceof Headers) return Array.from(headers.entries());
    return Object.entries(headers);
  }

  function decode(response) {
    const type = (getHeader(response.headers, "content-type") || "").split(",")[0].trim();
    if (type === "application/json") return response.json();
    if (type === "text/plain") return response.text();
    return response.arrayBuffer();
  }

  function sendByScheme(message) {
    const raw = isRaw(message.payload);
    const headers = new Headers(headerEntries(message.options && message.options.headers));
    setHeader(headers, "Content-Type", raw ? "application/octet-stream" : "application/json");
    setHeader(headers, "Tessik-Callback", String(message.callback));
    setHeader(headers, "Tessik-Error", String(message.error));
    setHeader(headers, "Tessik-Invoke-Key", invokeKey);
    const body = raw ? rawBody(message.payload) : stringify(message.payload, replacer);
    fetch(schemeBase + encodeURIComponent(message.cmd), { method: "POST", body, headers }).then(
      (response) => {
        const id = getHeader(response.headers, "Tessik-Response") === "ok" ? message.callback : message.error;
        return decode(response).then((value) => bridge.runCallback(id, value));
      },
      (reason) => {
        console.warn("[Tessik] the ipc scheme failed; falling back to the message interface", reason);
        schemeFailed = true;
        sendByMessage(message);
      },
    );
  }

  function sendByMessage(message) {
    const options = Object.assign({}, message.options, { customProtocolIpcBlocked: schemeFailed });
    if (options.headers) options.headers = Object.fromEntries(headerEntries(options.headers));
    postToHandler(
      stringify(
        {
          cmd: message.cmd,
          callback: message.callback,
          error: message.error,
          options,
          payload: message.payload,
          __tessikInvokeKey: invokeKey,
        },
        replacer,
      ),
    );
  }

  function postMessage(message) {
    if (schemeFailed) {
      sendByMessage(message);
    } else {
      sendByScheme(message);
    }
  }

  Object.defineProperty(bridge, "postMessage", { value: (message) => postMessage(message) });
})();
