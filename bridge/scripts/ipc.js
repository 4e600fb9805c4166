// The page's line to the "ipc" message handler. The handler lives in the
// bridge's own script world, out of reach of page code, so this hands the
// string to that world, which posts it as it is: without the invoke key a
// message posted here is refused by the host.
(function () {
  const dispatch = EventTarget.prototype.dispatchEvent.bind(window);
  const Event = window.CustomEvent;
  Object.defineProperty(window, "ipc", {
    value: Object.freeze({
      postMessage(message) {
        dispatch(new Event("tessik:to-host", { detail: ["post", String(message)] }));
      },
    }),
  });
})();
