// Separators for page code that builds file system paths.
Object.defineProperty(window.__tessikBridge.plugins, "path", {
  value: Object.freeze({ sep: "/", delimiter: ":" }),
  enumerable: true,
});
