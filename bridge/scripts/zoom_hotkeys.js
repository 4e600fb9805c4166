// Zoom from the keyboard and with the wheel, for web views that ask for it.
// The zoom modifier is Command on macOS and Control elsewhere.
(function () {
  const osName = __TESSIK_OS_NAME__;
  const invoke = window.__tessikBridge.invoke;
  let level = 1;

  function zoomTo(next) {
    level = Math.min(10, Math.max(0.2, next));
    invoke("plugin:webview|set_webview_zoom", { value: level });
  }

  window.addEventListener("keydown", (event) => {
    if (!(osName === "macos" ? event.metaKey : event.ctrlKey)) return;
    if (event.key === "-") zoomTo(level - 0.2);
    else if (event.key === "=" || event.key === "+") zoomTo(level + 0.2);
    else if (event.key === "0") zoomTo(1);
  });

  window.addEventListener(
    "mousewheel",
    (event) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      zoomTo(event.deltaY < 0 ? level + 0.2 : level - 0.2);
    },
    { passive: false },
  );
})();
