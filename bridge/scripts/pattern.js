// How the page talks to the host. Frozen all the way down so that page code
// cannot switch the dispatcher to another pattern.
(function () {
  function deepFreeze(object) {
    for (const name of Reflect.ownKeys(object)) {
      const value = object[name];
      if (value !== null && (typeof value === "object" || typeof value === "function")) deepFreeze(value);
    }
    return Object.freeze(object);
  }
  Object.defineProperty(window.__tessikBridge, "__tessikPattern", {
    value: deepFreeze({ pattern: "brownfield" }),
  });
})();
