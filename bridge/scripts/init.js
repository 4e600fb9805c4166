// The shell marker, then the bridge global that every later script extends.
(function () {
  Object.defineProperty(window, "isTessik", { value: true });
  if (!Object.prototype.hasOwnProperty.call(window, "__tessikBridge")) {
    Object.defineProperty(window, "__tessikBridge", { value: { plugins: {} } });
  }
})();
