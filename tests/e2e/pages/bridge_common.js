// Helpers for the bridge scenario pages.
const bridge = window.__tessikBridge;

function outcome(promise) {
  return promise.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: String(error) }));
}

// Bytes that differ from position to position, so a shifted or truncated
// copy never compares equal.
function patternBytes(length, seed) {
  const bytes = new Uint8Array(length);
  let state = seed >>> 0 || 1;
  for (let i = 0; i < length; i++) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    bytes[i] = state & 0xff;
  }
  return bytes;
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// Past the page's own transport, straight to the bridge world.
function handOver(cmd, body) {
  return new Promise((resolve) => {
    const callback = bridge.transformCallback((value) => resolve({ ok: true, value }), true);
    const error = bridge.transformCallback((reason) => resolve({ ok: false, error: String(reason) }), true);
    dispatchEvent(new CustomEvent("tessik:to-host", {
      detail: ["invoke", { cmd, callback, error, headers: [], raw: false, body, options: "{}" }],
    }));
  });
}
