// Printing goes through the host so that it can be granted or refused like
// any other command; the caller gets the command's promise.
(function () {
  const invoke = window.__tessikBridge.invoke;
  window.print = function print() {
    return invoke("plugin:webview|print");
  };
})();
