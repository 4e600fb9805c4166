// Hands an emitted event to the page listeners the host picked, in the
// host's order. Each listener gets a record of its own, so one that keeps or
// changes it cannot change what the next one sees.
(function () {
  const bridge = window.__tessikBridge;
  const registryName = "__internal_unstable_listeners_object_id__";

  function dispatch(eventData, ids) {
    const registry = window[registryName];
    const listeners = registry && registry[eventData.event];
    if (!listeners) return;
    for (const id of ids) {
      const listener = listeners[id];
      if (listener) bridge.runCallback(listener.handlerId, { event: eventData.event, payload: eventData.payload, id });
    }
  }

  Object.defineProperty(window, "__internal_unstable_listeners_function_id__", { value: dispatch });
})();
