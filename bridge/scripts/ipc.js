// The page's line to the host's "ipc" script message handler. The handler
// object is taken now, at document start, so page code that later replaces
// window.webkit cannot redirect the bridge's messages.
(function () {
  const handler = window.webkit.messageHandlers.ipc;
  Object.defineProperty(window, "ipc", {
    value: Object.freeze({
      postMessage(message) {
        handler.postMessage(message);
      },
    }),
  });
})();
