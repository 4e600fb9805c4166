// Links meant for a new window (target "_blank", or a Control- or
// Shift-click) go to the system's browser, mail or telephone handler through
// the opener, instead of becoming a window request the web view is refused.
// Every other click takes its normal course.
(function () {
  const invoke = window.__tessikBridge.invoke;
  const handedOut = new Set(["http:", "https:", "mailto:", "tel:"]);

  function linkOf(event) {
    for (const node of event.composedPath()) {
      if (typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A") return node;
    }
    return null;
  }

  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = linkOf(event);
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!handedOut.has(url.protocol)) return;
    event.preventDefault();
    // Neither awaited nor caught: a refusal shows in the page's console.
    invoke("plugin:opener|open_url", { url: url.href });
  });
})();
