// Records a page listener the host has just accepted. The registry and its
// per-event objects have no prototype, so no event name can reach an
// inherited member.
(function () {
  const registryName = "__internal_unstable_listeners_object_id__";
  if (!window[registryName]) Object.defineProperty(window, registryName, { value: Object.create(null) });
  const registry = window[registryName];
  const eventName = __TESSIK_EVENT__;
  if (!registry[eventName]) Object.defineProperty(registry, eventName, { value: Object.create(null) });
  Object.defineProperty(registry[eventName], __TESSIK_EVENT_ID__, {
    value: { target: __TESSIK_TARGET__, handlerId: __TESSIK_HANDLER__ },
    configurable: true,
  });
})();
