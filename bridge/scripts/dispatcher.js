(function () {
  const bridge = window.__tessikBridge;
  const pattern = bridge.__tessikPattern.pattern;
  Object.defineProperty(bridge, "ipc", {
    value: Object.freeze(function ipc(message) {
      if (pattern === "brownfield") {
        bridge.postMessage(message);
      } else {
        console.error(`the bridge pattern "${pattern}" is not supported; the message is dropped`);
      }
    }),
  });
})();
