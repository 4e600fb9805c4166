// Sends a result to the test server; every scenario page uses it.
function report(kind, data) {
  return fetch("/report", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(Object.assign({ kind }, data || {})),
  });
}

function loadedReport(extra) {
  return report("loaded", Object.assign({
    href: location.href,
    title: document.title,
    isTessik: window.isTessik === true,
    innerWidth: window.innerWidth,
    innerHeight: window.innerHeight,
    cookie: document.cookie,
    visibility: document.visibilityState,
  }, extra || {}));
}
