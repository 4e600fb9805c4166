// What page code calls beside the "unlisten" command: the listener's
// callback goes, its registry entry stays, so a late delivery to it only
// warns that nobody is listening.
(function () {
  const bridge = window.__tessikBridge;
  const registryName = "__internal_unstable_listeners_object_id__";

  function unregisterListener(event, eventId) {
    const registry = window[registryName];
    const listeners = registry && registry[event];
    const listener = listeners && listeners[eventId];
    if (listener) bridge.unregisterCallback(listener.handlerId);
  }

  Object.defineProperty(window, "__tessikEvents", { value: Object.freeze({ unregisterListener }) });
})();
