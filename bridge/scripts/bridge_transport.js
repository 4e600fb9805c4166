"use strict";
// The bridge's own script world: the only place that holds the invoke key.
// Page code cannot reach anything here, neither the key nor the functions
// and prototypes used below, and frames never get this world at all. The
// page hands invoke messages over as "tessik:to-host" events; whatever the
// host sends back passes __tessikDeliver, which lets through only what was
// meant for this very document.
(function () {
  const invokeKey = __TESSIK_INVOKE_KEY__;
  const channelFetchCommand = __TESSIK_CHANNEL_FETCH_COMMAND__;
  const schemeBase = "ipc://localhost/";
  const handler = window.webkit.messageHandlers.ipc;
  // Where the web view offers it, a small request reaches the same scheme
  // handler as a message with a reply, a round trip without the resource
  // loader. Raw and large bodies still go by fetch.
  const schemeRoute = window.webkit.messageHandlers["ipc-request"];
  const routeLimit = 64 * 1024;
  const documentOrigin = window.origin;

  // Drawn afresh in every document; requests carry it and deliveries must
  // name it.
  const documentToken = Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) =>
    byte.toString(16).padStart(2, "0"),
  ).join("");

  // Set once the scheme cannot be reached at all; from then on the document
  // sends by messages. Only the scheme's own failure sets it (see
  // SchemeUnreachable), never anything the host answered.
  let schemeFailed = false;
  // Replies to the bridge's own requests (channel fetches), by callback id.
  const ownReplies = new Map();

  function toPage(delivery) {
    window.dispatchEvent(new CustomEvent("tessik:to-page", { detail: delivery }));
  }

  // A value marked as a list came as bytes and stands for an array of
  // their values; the page's world makes that array.
  function settle(id, value, asList = false) {
    const own = ownReplies.get(id);
    if (own) {
      own(id, asList ? Array.from(value) : value);
    } else {
      toPage(asList ? ["list", id, value] : ["callback", id, value]);
    }
  }

  function decode(response) {
    const type = (response.headers.get("content-type") || "").split(",")[0].trim();
    if (type === "application/json") return response.json();
    if (type === "text/plain") return response.text();
    return response.arrayBuffer();
  }

  const safelistedHeaders = new Set(["cache-control", "content-language", "content-length", "content-type",
    "expires", "last-modified", "pragma"]);
  const nullBodyStatus = new Set([101, 103, 204, 205, 304]);

  // What a fetch rejects with when the scheme cannot be reached: the one
  // failure that moves the document to the message path. Page code cannot
  // make one, and no reply of the host's, whatever its status, is one.
  class SchemeUnreachable {
    constructor(reason) {
      this.reason = reason;
    }
  }

  // Text that is not well-formed UTF-16 cannot reach the host as it was
  // written: the host reads UTF-8, which has no lone surrogates, and its
  // JSON parser refuses one written as an escape. Such a request is refused
  // here, before anything is sent.
  const loneSurrogate = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;
  const isWellFormed = (text) =>
    typeof text.isWellFormed === "function" ? text.isWellFormed() : !loneSurrogate.test(text);
  // A lone surrogate as JSON.stringify writes it: an escape after an even
  // run of backslashes. Paired surrogates it writes as they are.
  const escapedLoneSurrogate = /(?<!\\)(?:\\\\)*\\ud[89a-f][0-9a-f]{2}/;
  const malformedText = "the request is not well-formed UTF-16 text: it holds a lone surrogate";

  // A reply the host sent that cannot be read: like a fetch's body that
  // fails to decode, it rejects the call; the request is never sent again.
  function unreadable(reason) {
    const fail = async () => {
      throw reason;
    };
    return { headers: { get: () => null }, json: fail, text: fail, arrayBuffer: fail };
  }

  // What a fetch would have made of a routed reply: without the CORS
  // header the load fails, and only exposed headers can be read. It offers
  // what decode() reads of a fetch's Response, at a fraction of the cost.
  function asResponse(replyText) {
    let reply;
    try {
      reply = JSON.parse(replyText);
    } catch (error) {
      return unreadable(error);
    }
    if (reply === null || typeof reply !== "object" || !isHeaderList(reply.headers) || typeof reply.body !== "string") {
      return unreadable(new TypeError("the reply is not a scheme response"));
    }
    const values = (name) => reply.headers.filter(([key]) => key.toLowerCase() === name).map(([, value]) => value);
    const allowed = values("access-control-allow-origin");
    if (allowed.length !== 1 || (allowed[0] !== "*" && allowed[0] !== documentOrigin)) {
      throw new SchemeUnreachable(new TypeError("Load failed"));
    }
    const exposed = new Set(values("access-control-expose-headers").join(",").split(",")
      .map((name) => name.trim().toLowerCase()));
    const readable = new Map();
    for (const [key, value] of reply.headers) {
      const name = key.toLowerCase();
      if (!safelistedHeaders.has(name) && !exposed.has(name)) continue;
      readable.set(name, readable.has(name) ? readable.get(name) + ", " + value : value);
    }
    const body = nullBodyStatus.has(reply.status) ? "" : reply.body;
    const bytes = () => {
      if (!reply.base64) return new TextEncoder().encode(body);
      return Uint8Array.fromBase64 ? Uint8Array.fromBase64(body) : Uint8Array.from(atob(body), (c) => c.charCodeAt(0));
    };
    // A fetch's text() decodes UTF-8 and drops a leading byte order mark.
    const text = () => (reply.base64 ? new TextDecoder().decode(bytes()) : body.replace(/^\uFEFF/, ""));
    return {
      headers: { get: (name) => readable.get(String(name).toLowerCase()) ?? null },
      json: async () => JSON.parse(text()),
      text: async () => text(),
      arrayBuffer: async () => bytes().buffer,
    };
  }

  // The bridge's own headers, as a Headers object lists them: lower case,
  // in order of their names.
  function ownHeaders(request) {
    return [
      ["content-type", request.raw ? "application/octet-stream" : "application/json"],
      ["tessik-callback", String(request.callback)],
      ["tessik-document", documentToken],
      ["tessik-error", String(request.error)],
      ["tessik-invoke-key", invokeKey],
    ];
  }

  function allHeaders(request) {
    const headers = new Headers(request.headers);
    for (const [name, value] of ownHeaders(request)) headers.set(name, value);
    return headers;
  }

  function exchange(url, request) {
    if (!schemeRoute || request.raw || request.body.length > routeLimit) {
      return fetch(url, { method: "POST", body: request.body, headers: allHeaders(request) }).catch((reason) => {
        throw reason instanceof TypeError ? new SchemeUnreachable(reason) : reason;
      });
    }
    // The headers a fetch would send: a Request drops those no page may set.
    // The bridge's own are all allowed, so only the page's need the check;
    // without them the list is made directly, the commonest call's cost.
    const sent = request.headers.length === 0 ? ownHeaders(request)
      : Array.from(new Request(url, { method: "POST", headers: allHeaders(request) }).headers);
    const message = JSON.stringify({ url, headers: sent, body: request.body, origin: documentOrigin });
    // A refusal of the message itself is the host's answer: it settles the
    // call like any other.
    return schemeRoute.postMessage(message).then(asResponse);
  }

  function sendByScheme(request) {
    exchange(schemeBase + encodeURIComponent(request.cmd), request).then(
      (response) => {
        const id = response.headers.get("Tessik-Response") === "ok" ? request.callback : request.error;
        // The command has run: a reply that cannot be decoded still
        // settles the call, as an error.
        return decode(response).then(
          (value) => settle(id, value),
          (reason) => settle(request.error, "the reply could not be decoded: " + String(reason)),
        );
      },
      (failure) => {
        if (!(failure instanceof SchemeUnreachable)) {
          settle(request.error, String(failure));
          return;
        }
        console.warn("[Tessik] the ipc scheme failed; falling back to the message interface", failure.reason);
        schemeFailed = true;
        try {
          sendByMessage(request);
        } catch (error) {
          settle(request.error, String(error));
        }
      },
    );
  }

  // Bytes travel to the host as base64, a third larger, instead of a list
  // of numbers three to four times larger.
  function base64(bytes) {
    if (typeof bytes.toBase64 === "function") return bytes.toBase64();
    const chunks = [];
    for (let i = 0; i < bytes.length; i += 0x8000) {
      chunks.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    }
    return btoa(chunks.join(""));
  }

  function sendByMessage(request) {
    const given = JSON.parse(request.options);
    const options = Object.assign({}, given !== null && typeof given === "object" ? given : {}, {
      customProtocolIpcBlocked: schemeFailed,
    });
    if (request.headers.length > 0) options.headers = Object.fromEntries(request.headers);
    let payload;
    let bytes;
    if (request.raw) {
      bytes = base64(ArrayBuffer.isView(request.body) ? new Uint8Array(request.body.buffer,
        request.body.byteOffset, request.body.byteLength) : new Uint8Array(request.body));
    } else if (request.body !== "") {
      payload = JSON.parse(request.body);
    }
    // The host judges the request by the document's origin, as it judges a
    // scheme request by its Origin header: an opaque one ("null") is nobody's.
    const text = JSON.stringify({
      cmd: request.cmd,
      callback: request.callback,
      error: request.error,
      options,
      payload,
      __tessikInvokeKey: invokeKey,
      __tessikDocument: documentToken,
      __tessikOrigin: documentOrigin,
    });
    if (escapedLoneSurrogate.test(text)) throw new TypeError(malformedText);
    // Bytes follow the JSON text after a NUL, which that text never holds
    // unescaped, so the host's JSON parser need not read them.
    handler.postMessage(bytes === undefined ? text : text + "\0" + bytes);
  }

  function send(request) {
    try {
      if (schemeFailed) {
        sendByMessage(request);
      } else {
        sendByScheme(request);
      }
    } catch (error) {
      settle(request.error, String(error));
    }
  }

  const isId = (value) => Number.isInteger(value) && value >= 0 && value <= 0xffffffff;
  const isHeaderList = (list) =>
    Array.isArray(list) && list.every((entry) => Array.isArray(entry) && entry.length === 2 &&
      typeof entry[0] === "string" && typeof entry[1] === "string");

  // What the page hands over is checked for shape only: it is the page's
  // own request, sent with the page's own origin.
  function fromPage(event) {
    const message = event.detail;
    if (!Array.isArray(message)) return;
    if (message[0] === "post") {
      const text = String(message[1]);
      if (isWellFormed(text)) {
        handler.postMessage(text);
      } else {
        console.warn("[Tessik] a message was not posted: " + malformedText);
      }
      return;
    }
    const request = message[1];
    if (message[0] !== "invoke" || request === null || typeof request !== "object") return;
    if (typeof request.cmd !== "string" || !isId(request.callback) || !isId(request.error)) return;
    if (!isHeaderList(request.headers) || typeof request.options !== "string") return;
    const rawBody = request.body instanceof ArrayBuffer || ArrayBuffer.isView(request.body);
    if (request.raw !== rawBody || (!rawBody && typeof request.body !== "string")) {
      settle(request.error, "the request body does not match its kind");
      return;
    }
    const texts = [request.cmd, request.options, ...request.headers.flat()];
    if (!rawBody) texts.push(request.body);
    if (!texts.every(isWellFormed)) {
      settle(request.error, malformedText);
      return;
    }
    send(request);
  }

  function ownId() {
    let id;
    do {
      id = crypto.getRandomValues(new Uint32Array(1))[0];
    } while (ownReplies.has(id));
    return id;
  }

  // A channel message too large to evaluate: fetched here, with the key,
  // and only the message goes on to the page.
  function fetchChannelData(dataId, channelId, index) {
    const callback = ownId();
    const error = ownId();
    const done = (id, value) => {
      ownReplies.delete(callback);
      ownReplies.delete(error);
      if (id === callback) {
        toPage(["callback", channelId, { message: value, index }]);
      } else {
        console.error(value);
      }
    };
    ownReplies.set(callback, done);
    ownReplies.set(error, done);
    send({
      cmd: channelFetchCommand,
      callback,
      error,
      headers: [["Tessik-Channel-Id", dataId]],
      raw: false,
      body: "null",
      options: "{}",
    });
  }

  function deliver(token, kind, ...args) {
    if (token !== documentToken) return;
    if (kind === "callback") {
      settle(args[0], args[1], args[2] === "list");
    } else if (kind === "fetch") {
      fetchChannelData(args[0], args[1], args[2]);
    } else {
      toPage([kind, ...args]);
    }
  }

  window.addEventListener("tessik:to-host", fromPage);
  Object.defineProperty(window, "__tessikDeliver", { value: deliver });
})();
